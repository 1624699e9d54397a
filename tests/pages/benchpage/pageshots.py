"""Runs of the frame benchmark's page that save screenshots, with copies and
without, and the pixel count that tells two screenshots apart."""
import os
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'support'))
from runfolder import copy_run_folder, program_env  # noqa: E402
from xvfb import start_xvfb, stop_xvfb  # noqa: E402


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


def compare_with_and_without_copies(program, run_dir, out_dir, size, names, shown, **settings):
    """Runs the page with copies and without under a private Xvfb, saving a
    screenshot per name; each pair must be identical pixel for pixel, and
    shown(i, shots) (a failure text or None) says whether shot i shows what
    it should.  Keeps the pictures, and the differences, in out_dir.
    Returns the exit code."""
    os.makedirs(out_dir, exist_ok=True)
    work = tempfile.mkdtemp(prefix='pageShots')
    xvfb = None
    failures = []
    try:
        xvfb, display = start_xvfb(screen='1280x1024x24')
        with_copies, without = (
            run_page(program, run_dir, work, display, size, copies, len(names), **settings)
            for copies in (True, False))
        for i, (a, b) in enumerate(zip(with_copies, without)):
            png = os.path.join(out_dir, names[i] + '.png')
            subprocess.run(['convert', a, png], check=True, timeout=60)
            differ = differing_pixels(a, b)
            if differ != 0:
                differing_pixels(a, b, os.path.join(out_dir, names[i] + '_diff.png'))
                failures.append('%s: %d pixels differ from the frame drawn without copies'
                                % (names[i], differ))
            problem = shown(i, with_copies)
            if problem:
                failures.append('%s: %s' % (names[i], problem))
        print('%d screenshots compared, %d problems' % (len(with_copies), len(failures)))
        for f in failures:
            print('FAIL: ' + f)
        return 1 if failures else 0
    finally:
        stop_xvfb(xvfb)
        shutil.rmtree(work, ignore_errors=True)
