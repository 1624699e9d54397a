#!/usr/bin/env python3
"""Alt-Enter with kept copies: the whole edit page or robbery page (the
frame benchmark's page), full screen on a desktop of its own size, put back
from its copies; Alt-Enter twice goes through the platform's recreate path
(every texture reloaded) and back to the same screen, where the page must
look exactly as before, whether put back from the reloaded copies or drawn
and copied anew.  (That a copy itself comes back after every texture name
is lost is held by KeptRegionTest in gl_draw_tests.)

    run_reload_frames.py <edit_page_bench> <run folder> <out folder> <edit|rob>"""
import os
import subprocess
import sys
import threading

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'support'))
from runfolder import program_env, scratch_run_folder  # noqa: E402
from xvfb import private_xvfb  # noqa: E402
import waiting  # noqa: E402


def main():
    program, run_dir, out_dir, page = sys.argv[1:5]
    os.makedirs(out_dir, exist_ok=True)
    settings = (('screenWidth', 1024), ('screenHeight', 768), ('fullscreen', 1))
    with scratch_run_folder(run_dir, 'reloadFrames', settings) as folder, \
            private_xvfb('1024x768x24') as display:
        return reload_twice(program, folder, display, out_dir, page)


def reload_twice(program, folder, display, out_dir, page):
    """0 when the page looks the same after two Alt-Enters, else 1."""
    game = None
    lines = []
    try:
        frames_file = os.path.join(folder, 'frames.txt')
        env = program_env(display, FRAME_PAGE=page, EDIT_PAGE_FRAMES='100000',
                          BRICKLORE_FRAME_COUNT_FILE=frames_file)
        env.pop('BRICKLORE_NO_SCREEN_COPIES', None)
        game = subprocess.Popen([program], cwd=folder, env=env, stdout=subprocess.PIPE,
                                stderr=subprocess.STDOUT, text=True)
        threading.Thread(target=lambda: lines.extend(game.stdout), daemon=True).start()
        xenv = dict(os.environ, DISPLAY=':%d' % display)

        def xdo(*args):
            return subprocess.run(['xdotool'] + list(args), env=xenv, capture_output=True,
                                  text=True, timeout=30).stdout.strip()

        def output():
            # What it printed, and its own log (where a failed start says why).
            try:
                with open(os.path.join(folder, 'log.txt'), errors='replace') as f:
                    log = f.read()[-4000:]
            except OSError:
                log = '(no log.txt)'
            return 'output:\n%s\nlog.txt:\n%s' % (''.join(lines), log)

        def wait(what, test, seconds=60):
            try:
                waiting.wait_until(test, what, seconds, alive=lambda: game.poll() is None,
                                   poll=0.05)
            except waiting.Timeout as e:
                raise SystemExit('%s (exit status %s); %s' % (e, game.poll(), output()))

        def settle(game_seconds):
            try:
                waiting.wait_frames(frames_file, game_seconds, alive=lambda: game.poll() is None)
            except waiting.Timeout as e:
                raise SystemExit('%s; %s' % (e, output()))

        shots = os.path.join(folder, 'screenShots')

        def shot(n):
            xdo('key', 'equal')
            path = os.path.join(shots, 'keyed%05d.tga' % n)
            wait('screenshot %d' % n, lambda: os.path.exists(path) and os.path.getsize(path) > 0)
            settle(0.3)
            return path

        found = []

        def window_found():
            # By title, or by process when the title comes late.
            found[:] = (xdo('search', '--name', 'Bricklore edit page frame') or
                        xdo('search', '--pid', str(game.pid))).split()
            return bool(found)
        wait('the window', window_found, 120)
        window = found[0]
        xdo('windowfocus', window)
        # The pointer where it stays, on an empty corner, so the reloads
        # change no hover.
        settle(1)
        for x in ('1010', '1011'):
            xdo('mousemove', x, '750')
            settle(0.5)
        # Past the shroud's settling and the first copies.
        settle(4)
        before = shot(1)
        for n in (1, 2):
            xdo('key', 'alt+Return')
            wait('toggle %d' % n, lambda: sum(l.startswith('Toggling fullscreen') for l in lines) == n)
            wait('reload %d' % n, lambda: sum(l.startswith('Reloading ') for l in lines) == n)
            settle(1)
        after = shot(2)
        for name, path in (('before', before), ('after', after)):
            subprocess.run(['convert', path, os.path.join(out_dir, '%s_%s.png' % (page, name))],
                           check=True, timeout=60)
        result = subprocess.run(['compare', '-metric', 'AE', before, after, 'null:'],
                                capture_output=True, text=True, timeout=60)
        differ = int(float(result.stderr.strip().split()[0]))
        print('%s: %d pixels differ after two context reloads' % (page, differ))
        return 1 if differ != 0 else 0
    finally:
        if game is not None:
            game.kill()
            game.wait()


if __name__ == '__main__':
    sys.exit(main())
