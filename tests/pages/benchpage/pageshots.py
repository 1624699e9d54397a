"""Runs of the frame benchmark's page that save screenshots, with copies and
without, and the pixel count that tells two screenshots apart."""
import os
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'support'))
from runfolder import copy_run_folder, program_env  # noqa: E402


def run_page(program, run_dir, work, display, size, copies, shots, **settings):
    """Runs the page program in a fresh copy of the run folder with the
    window size and the environment settings, with kept copies or with
    BRICKLORE_NO_SCREEN_COPIES=1; returns its screenshots in order, after
    checking it exited cleanly and saved as many as asked."""
    folder = os.path.join(work, 'copies' if copies else 'plain')
    width, height = size.split('x')
    copy_run_folder(run_dir, folder, (('screenWidth', width), ('screenHeight', height),
                                      ('fullscreen', 0), ('useLargestWindow', 0)))
    env = program_env(display, **settings)
    env.pop('BRICKLORE_NO_SCREEN_COPIES', None)
    if not copies:
        env['BRICKLORE_NO_SCREEN_COPIES'] = '1'
    result = subprocess.run([program], cwd=folder, env=env, capture_output=True, text=True,
                            timeout=240)
    names = sorted(os.listdir(os.path.join(folder, 'screenShots')))
    if result.returncode != 0 or len(names) != shots:
        print(result.stdout[-2000:], result.stderr[-2000:])
        raise SystemExit('%s: exit %d, %d screenshots' % (folder, result.returncode, len(names)))
    return [os.path.join(folder, 'screenShots', n) for n in names]


def differing_pixels(a, b, picture=None):
    """Pixels that differ between two pictures (ImageMagick), the difference
    drawn into picture when given."""
    result = subprocess.run(['compare', '-metric', 'AE', a, b, picture or 'null:'],
                            capture_output=True, text=True, timeout=60)
    return int(float(result.stderr.strip().split()[0]))
