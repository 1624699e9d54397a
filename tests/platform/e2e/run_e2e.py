#!/usr/bin/env python3
"""End-to-end tests of the SDL platform with the test game.

    run_e2e.py <program> <reference-dir> <case>

Each case starts its own Xvfb, lays out a run folder with fixture pictures
and settings, drives the game with xdotool and checks what it printed,
wrote and showed."""
import os
import shutil
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import fixtures  # noqa: E402
from harness import (Game, RunFolder, TestFailure, XServer, check, close,  # noqa: E402
                     differing_pixels, image_size, pixel)
import waiting  # noqa: E402  (harness puts tests/support on the path)

WINDOWED = {'fullscreen': 0, 'useLargestWindow': 0}
BLACK = (0, 0, 0)


def to_window(wx, wy):
    """World point of the test scene to a 640 x 480 window pixel (zoom 2)."""
    return int(320 + wx * 2), int(240 - wy * 2)


def region_mean(image_path, x, y, w, h):
    r = subprocess.run(['convert', image_path, '-crop', '%dx%d+%d+%d' % (w, h, x, y),
                        '+repage', '-format', '%[fx:mean]', 'info:'],
                       capture_output=True, text=True, timeout=30, check=True)
    return float(r.stdout.strip())


def wait_for_file(path, timeout=20, size=None):
    deadline = time.time() + waiting.limit(timeout)
    while time.time() < deadline:
        if os.path.exists(path) and (size is None or os.path.getsize(path) >= size):
            # Let the writer finish the file.
            time.sleep(0.3)
            return
        time.sleep(0.05)
    raise TestFailure('file %s did not appear%s' % (path, '' if size is None else
                                                     ' with %d bytes' % size))


def check_scene(shot):
    """The test scene's shapes at the places the drawing rules put them."""
    check(image_size(shot) == (640, 480), 'screenshot size %s' % (image_size(shot),))
    expectations = [
        ('checker sprite, first cell', (-132, 52), (255, 200, 0)),
        ('alpha-only sprite inside', (-80, 40), (0, 255, 128)),
        ('alpha-only sprite transparent corner', (-66, 54), BLACK),
        ('keyed-out sprite corner is transparent', (-51, 29), BLACK),
        ('triangle', (80, 33), (255, 128, 0)),
        ('circle', (130, 40), (77, 153, 255)),
        ('stripes through the stencil circle', (-60, -50), (255, 51, 51)),
        ('stripes outside the stencil circle', (-98, -88), BLACK),
        ('additive red alone', (60, -20), (128, 0, 0)),
        ('additive red plus faded green', (100, -60), (128, 64, 0)),
        ('faded green alone', (140, -60), (0, 64, 0)),
        ('background', (0, -110), BLACK),
    ]
    for name, world, want in expectations:
        got = pixel(shot, *to_window(*world))
        check(close(got, want, 3), '%s at %s: got %s, want %s' % (name, world, got, want))
    # Quad with per-vertex colours: red corner at (0, 20), blue at (40, 60).
    r, g, b = pixel(shot, *to_window(1, 21))
    check(r > 200 and g < 60 and b < 60, 'quad red corner %s' % ((r, g, b),))
    r, g, b = pixel(shot, *to_window(39, 59))
    check(b > 200 and r < 60 and g < 60, 'quad blue corner %s' % ((r, g, b),))
    # Text: the main font left-aligned at x -150, the tiny one right-aligned
    # to x 150, both on the line y 95.
    check(region_mean(shot, 20, 30, 60, 30) > 0.05, 'main font text missing')
    check(region_mean(shot, 540, 35, 80, 20) > 0.02, 'tiny font text missing')
    check(region_mean(shot, 0, 0, 10, 480) == 0, 'left margin should be black')
    check(region_mean(shot, 624, 30, 16, 30) == 0, 'text ran past its right edge')


# The test game then prints "frame" once per frame it draws.
ECHO_FRAMES = {'BRICKLORE_ECHO_FRAMES': '1'}


def frames_drawn(game):
    return sum(1 for line in game.output() if line == 'frame')


def start(x, folder, settings=None, env=None, **kw):
    fixtures.make_run_folder(folder, settings=dict(WINDOWED, **(settings or {})),
                             **{k: v for k, v in kw.items() if k.startswith('with_')})
    return Game(x, PROGRAM, folder, env_extra=env,
                **{k: v for k, v in kw.items() if not k.startswith('with_')})


def case_screenshot(ref_dir):
    with XServer() as x, RunFolder() as folder:
        os.makedirs(os.path.join(folder, 'screenShots'))
        for n in ('screen7.tga', 'screen00012.tga', 'frame00050.tga'):
            open(os.path.join(folder, 'screenShots', n), 'w').close()
        g = start(x, folder)
        try:
            g.window()
            g.wait_for('state running')
            time.sleep(0.5)
            g.key('equal')
            g.wait_for('keyDown 61 paused=0')
            shot = os.path.join(folder, 'screenShots', 'screen00013.tga')
            wait_for_file(shot)
            check_scene(shot)
            reference = os.path.join(ref_dir, 'scene.png')
            diff = differing_pixels(shot, reference, 10)
            check(diff <= 50, '%d pixels differ from the reference' % diff)
            # The numbering continues.
            g.key('equal')
            wait_for_file(os.path.join(folder, 'screenShots', 'screen00014.tga'))
            # A world rectangle of the frame: the checker sprite, 32 units
            # square at zoom 2, equals that part of the screenshot.
            g.key('r')
            g.wait_for('region 64 64 written')
            region = os.path.join(folder, 'region.tga')
            crop = os.path.join(folder, 'crop.png')
            subprocess.run(['convert', shot, '-crop', '64x64+48+128', '+repage', crop],
                           timeout=30, check=True)
            diff = differing_pixels(region, crop, 1)
            check(diff == 0, 'screen region differs from the screenshot in %d pixels' % diff)
            check(pixel(region, 2, 2) == (255, 200, 0), 'region top-left %s' %
                  (pixel(region, 2, 2),))
        finally:
            g.stop()


def case_loading_and_frames(ref_dir):
    with XServer() as x, RunFolder() as folder:
        g = start(x, folder, settings={'outputAllFrames': 1})
        try:
            g.wait_for('state running')
            wait_for_file(os.path.join(folder, 'screenShots', 'frame00005.tga'))
        finally:
            g.stop()
        first = os.path.join(folder, 'screenShots', 'frame00001.tga')
        # Frame 1: only the centred "loading" text.
        check(region_mean(first, 220, 200, 200, 80) > 0.02, 'no loading text in frame 1')
        check(region_mean(first, 0, 0, 640, 150) == 0, 'frame 1 shows more than the text')
        check(g.count('drawString loading') == 1, 'loading text drawn more than once')
        # Frame 2: the frame drawer is built, nothing drawn.
        second = os.path.join(folder, 'screenShots', 'frame00002.tga')
        check(region_mean(second, 0, 0, 640, 480) == 0, 'frame 2 should be blank')
        check_scene(os.path.join(folder, 'screenShots', 'frame00004.tga'))
        out = g.output()
        check(out.index('drawString loading') < out.index('initFrameDrawer 640 480 60 testGame 0'),
              'initialised before the loading text')

    # Pairs blended half and half: the first file is the loading frame over
    # the blank one, so the white text comes out at half brightness.
    with XServer() as x, RunFolder() as folder:
        g = start(x, folder, settings={'outputAllFrames': 1, 'blendOutputFramePairs': 1,
                                       'blendOutputFrameFraction': 0.5})
        try:
            g.wait_for('state running')
            wait_for_file(os.path.join(folder, 'screenShots', 'frame00004.tga'))
            time.sleep(0.2)
        finally:
            g.stop()
        first = os.path.join(folder, 'screenShots', 'frame00001.tga')
        r = subprocess.run(['convert', first, '-crop', '200x80+220+200', '+repage', '-format',
                            '%[fx:int(255*maxima.r+0.5)]', 'info:'], capture_output=True,
                           text=True, timeout=30, check=True)
        check(abs(int(r.stdout.strip()) - 127) <= 1,
              'blended text brightness %s, want 127' % r.stdout.strip())
        shots = sorted(os.listdir(os.path.join(folder, 'screenShots')))
        frames = int(shots[-1][5:10])
        check(shots == ['frame%05d.tga' % i for i in range(1, frames + 1)],
              'blended frame files not numbered 1, 2, 3...: %s' % shots[:6])
        check_scene(os.path.join(folder, 'screenShots', 'frame00003.tga'))


def case_pause_and_quit(ref_dir):
    with XServer() as x, RunFolder() as folder:
        g = start(x, folder)
        try:
            g.window()
            g.wait_for('state running')
            g.key('percent')
            g.wait_for('keyDown 37 paused=0')  # running: "%" is the game's
            g.key('Escape')
            g.wait_for('keyDown 27 paused=1')
            g.wait_for('state paused')
            g.key('Escape')
            g.wait_for('keyDown 27 paused=0')
            g.key('Escape')
            check(g.wait_for('keyDown 27 paused=1') >= 0, 'not paused again')
            g.key('percent')
            status = g.wait_exit()
        finally:
            g.stop()
        check(status == 0, 'exit status %s' % status)
        check(g.count('keyDown 37 paused=1') == 0, 'the quitting "%" reached the game')
        with open(os.path.join(folder, 'log.txt')) as f:
            log = [line.split(' | ', 3)[-1] for line in f.read().splitlines()]
        order = ['exiting...', 'exiting: Deleting sceneHandler', 'exiting: Deleting screen',
                 'exiting: calling SDL_CloseAudio', 'exiting: freeing frameDrawer',
                 'exiting: freeing drawString', 'exiting: calling SDL_Quit()',
                 'exiting: Done.']
        positions = [log.index(s) if s in log else -1 for s in order]
        check(-1 not in positions and positions == sorted(positions),
              'exit log out of order: %s' % list(zip(order, positions)))
        check(g.output().index('freeFrameDrawer') < g.output().index('freeDrawString'),
              'clean-up order')


def case_hard_to_quit(ref_dir):
    with XServer() as x, RunFolder() as folder:
        g = start(x, folder, settings={'hardToQuitMode': 1})
        try:
            g.window()
            g.wait_for('state running')
            g.key('Escape')
            g.wait_for('keyDown 27 paused=0')
            g.key('numbersign', 'a', 'Escape')
            g.wait_for(lambda l: l == 'keyDown 27 paused=0' and g.count(l) == 2, what='2nd Esc')
            check(g.proc.poll() is None, '"#", another key, Escape ended the game')
            check(g.count('state paused') == 0, 'Escape paused in hard-to-quit mode')
            g.key('numbersign', 'Escape')
            status = g.wait_exit()
        finally:
            g.stop()
        check(status == 0, 'exit status %s' % status)


def case_input_events(ref_dir):
    with XServer() as x, RunFolder() as folder:
        g = start(x, folder)
        try:
            win = g.window()
            g.wait_for('state running')
            g.xdo('mousemove', '--window', win, 400, 300)
            # 320 world units across 640 pixels; y up, scaled by the width.
            g.wait_for('pointerMove 40.00 -30.00')
            g.xdo('mousemove', '--window', win, 0, 0)
            g.wait_for('pointerMove -160.00 120.00')
            g.xdo('mousemove', '--window', win, 100, 120)
            g.xdo('click', 1)
            g.wait_for('pointerDown -110.00 60.00')
            g.wait_for('pointerUp -110.00 60.00')
            g.xdo('mousedown', 1)
            g.xdo('mousemove', '--window', win, 140, 120)
            g.xdo('mouseup', 1)
            g.wait_for('pointerDrag -90.00 60.00')
            g.wait_for('pointerUp -90.00 60.00')
            # The wheel is not delivered.
            before = len(g.output())
            g.xdo('click', 4)
            g.key('a', 'shift+b', 'Left', 'F3')
            g.wait_for('keyDown 97 paused=0')
            g.wait_for('keyUp 97')
            g.wait_for('keyDown 66 paused=0')
            g.wait_for('specialKeyDown 113')  # left shift
            g.wait_for('specialKeyDown 100')
            g.wait_for('specialKeyUp 100')
            g.wait_for('specialKeyDown 3')
            check(not any(l.startswith('pointerDown') for l in g.output()[before:]),
                  'a wheel click arrived as a press')
            # Ctrl-Q is Escape: it pauses instead of closing.
            g.key('ctrl+q')
            g.wait_for('keyDown 27 paused=1')
            check(g.proc.poll() is None, 'Ctrl-Q ended the game')
            # So is the window's close request: it resumes here.
            subprocess.run([sys.executable, os.path.join(os.path.dirname(__file__), 'wmclose.py'),
                            win], env=x.env(), timeout=10, check=True)
            g.wait_for('keyDown 27 paused=0')
            check(g.proc.poll() is None, 'the close request ended the game')
        finally:
            g.stop()


def case_write_failed(ref_dir):
    with XServer() as x, RunFolder() as folder:
        fixtures.make_run_folder(folder, settings=WINDOWED)
        # A copy of the program inside, so another user can run it wherever
        # the build tree lives.
        program = os.path.join(folder, 'game')
        shutil.copy(PROGRAM, program)
        env = {}
        if 'LSAN_OPTIONS' in os.environ:
            # The leak suppressions too, for the same reason.
            supp = os.path.join(folder, 'lsan.supp')
            shutil.copy(os.path.join(os.path.dirname(os.path.abspath(__file__)), 'lsan.supp'),
                        supp)
            env['LSAN_OPTIONS'] = 'suppressions=%s:print_suppressions=0' % supp
        os.chmod(folder, 0o555)
        for root, dirs, files in os.walk(folder):
            for d in dirs:
                os.chmod(os.path.join(root, d), 0o555)
            for f in files:
                os.chmod(os.path.join(root, f), 0o444)
        os.chmod(program, 0o555)
        # Root writes anywhere, so the game runs as an ordinary user then.
        user = '65534' if os.geteuid() == 0 else None
        g = Game(x, program, folder, env_extra=env, user=user)
        try:
            g.wait_for('writeFailed')
            g.window()
            time.sleep(1.0)
            shot = os.path.join(os.path.dirname(folder), os.path.basename(folder) + '.png')
            subprocess.run(['import', '-window', 'root', shot], env=x.env(), timeout=30,
                           check=True)
            try:
                w, h = image_size(shot)
                # Somewhere on the black panel the centred line is drawn.
                check(region_mean(shot, 0, 0, w, h) > 0, 'nothing drawn on the panel')
            finally:
                os.remove(shot)
            check(not any(l.startswith('initFrameDrawer') for l in g.output()),
                  'the game was initialised although nothing can be written')
            g.key('a')
            status = g.wait_exit()
        finally:
            g.stop()
        check(status == 0, 'exit status %s' % status)
        check(not os.path.exists(os.path.join(folder, 'testWrite.txt')), 'test file left')


def case_loading_failed(ref_dir):
    with XServer() as x, RunFolder() as folder:
        open(os.path.join(folder, 'failLoading'), 'w').close()
        g = start(x, folder)
        try:
            g.window()
            g.wait_for('drawString test loading failure')
            g.key('F1')  # a special key also ends it
            status = g.wait_exit()
        finally:
            g.stop()
        check(status == 0, 'exit status %s' % status)
        check(g.count('specialKeyDown 1') == 0, 'the key reached the game')


def case_audio_capture(ref_dir):
    with XServer() as x, RunFolder() as folder:
        g = start(x, folder, settings={'recordAudio': 1, 'recordAudioLengthInSeconds': 2},
                  env={'SDL_AUDIODRIVER': 'disk', 'SDL_DISKAUDIOFILE': os.devnull})
        aiff = os.path.join(folder, 'recordedAudio.aiff')
        try:
            g.wait_for('state running')
            wait_for_file(aiff, timeout=30, size=54 + 2 * 22050 * 4)
            time.sleep(1.0)
        finally:
            g.stop()
        check(os.path.getsize(aiff) == 54 + 2 * 22050 * 4,
              'capture has %d bytes' % os.path.getsize(aiff))

        def soxi(flag):
            return subprocess.run(['soxi', flag, aiff], capture_output=True, text=True,
                                  timeout=30, check=True).stdout.strip()
        check(soxi('-c') == '2', 'channels ' + soxi('-c'))
        check(soxi('-r') == '22050', 'rate ' + soxi('-r'))
        check(soxi('-s') == '44100', 'samples ' + soxi('-s'))
        check(soxi('-b') == '16', 'bits ' + soxi('-b'))
        check(abs(float(soxi('-D')) - 2.0) < 1e-6, 'duration ' + soxi('-D'))
        stat = subprocess.run(['sox', aiff, '-n', 'remix', '1', 'stat'], capture_output=True, text=True,
                              timeout=30).stderr
        values = {}
        for line in stat.splitlines():
            if ':' in line:
                k, v = line.rsplit(':', 1)
                values[k.strip()] = v.strip()
        freq = float(values['Rough   frequency'])
        check(abs(freq - 440) < 15, 'tone at %s Hz' % freq)
        amplitude = float(values['Maximum amplitude'])
        check(abs(amplitude - 8000 / 32768) < 0.01, 'tone amplitude %s' % amplitude)


def case_settings(ref_dir):
    # Half frame rate and a given window size.
    with XServer() as x, RunFolder() as folder:
        g = start(x, folder, settings={'halfFrameRate': 1, 'screenWidth': 800,
                                       'screenHeight': 600})
        try:
            win = g.window()
            g.wait_for('initFrameDrawer 800 480 30 testGame 0')
            g.wait_for('initDrawString 800 480')
            r = subprocess.run(['xdotool', 'getwindowgeometry', win], env=x.env(),
                               capture_output=True, text=True, timeout=10)
            check('800x600' in r.stdout, 'window geometry: ' + r.stdout)
            g.wait_for(lambda l: l.startswith('Frame rate = '), timeout=30,
                       what='frame rate line')
            rate = float([l for l in g.output() if l.startswith('Frame rate = ')][0].split()[3])
            check(20 < rate < 40, 'measured %s frames per second at half rate' % rate)
        finally:
            g.stop()
    # Only one of the two sizes: both ignored.  The largest window on a
    # 1024 x 768 desktop is 640 x 480.
    with XServer() as x, RunFolder() as folder:
        g = start(x, folder, settings={'screenWidth': 1000, 'useLargestWindow': 1})
        try:
            win = g.window()
            g.wait_for('initDrawString 640 480')
            r = subprocess.run(['xdotool', 'getwindowgeometry', win], env=x.env(),
                               capture_output=True, text=True, timeout=10)
            check('640x480' in r.stdout, 'window geometry: ' + r.stdout)
        finally:
            g.stop()
        with open(os.path.join(folder, 'log.txt')) as f:
            log = f.read()
        check('Screen dimensions for largest-window mode:  640x480' in log, 'largest-window log')
    # Settings that would break arithmetic are clamped, with a log line.
    with XServer() as x, RunFolder() as folder:
        g = start(x, folder, settings={'soundSampleRate': 0, 'soundBufferSize': -1,
                                       'halfFrameRate': 9})
        try:
            g.wait_for('initFrameDrawer 640 480 15 testGame 0')
            g.wait_for('state running')
        finally:
            g.stop()
        with open(os.path.join(folder, 'log.txt')) as f:
            log = f.read()
        for name in ('soundSampleRate', 'soundBufferSize', 'halfFrameRate'):
            check('Setting %s=' % name in log, 'no clamp log line for ' + name)
        check('(requested 8000Hz), sample buffer size=2 (requested 2)' in log or
              'Unable to open audio' in log, 'audio not opened with the clamped values')


def case_missing_graphics(ref_dir):
    with XServer() as x, RunFolder() as folder:
        g = start(x, folder, with_fonts=False, with_sprite=False)
        try:
            g.window()
            g.wait_for('fileSprite missing')
            g.wait_for('state running')
            g.key('equal')
            shot = os.path.join(folder, 'screenShots', 'screen00001.tga')
            wait_for_file(shot)
            # No text without fonts, the shapes still.
            check(region_mean(shot, 20, 30, 60, 30) == 0, 'text drawn without a font')
            check(close(pixel(shot, *to_window(130, 40)), (77, 153, 255)), 'circle missing')
        finally:
            g.stop()
        with open(os.path.join(folder, 'log.txt')) as f:
            log = f.read()
        check('TGA file graphics/testSprite.tga does not exist' in log or
              any('testSprite.tga does not exist' in l for l in g.output()),
              'missing file not reported')


def case_fullscreen_toggle(ref_dir):
    with XServer() as x, RunFolder() as folder:
        # No display settings: full screen, 640 x 480 asked for on the 4:3
        # desktop, which offers its own 1024 x 768 only.
        fixtures.make_run_folder(folder)
        g = Game(x, PROGRAM, folder)
        try:
            g.window()
            g.wait_for('state running')
            shots = os.path.join(folder, 'screenShots')
            time.sleep(0.5)
            g.key('equal')
            before = os.path.join(shots, 'screen00001.tga')
            wait_for_file(before)
            check(image_size(before) == (1024, 768), 'full-screen size %s' % (image_size(before),))
            for n in (1, 2, 3):
                g.key('alt+Return')
                g.wait_for(lambda l: l == 'Toggling fullscreen' and g.count(l) == n,
                           what='toggle %d' % n)
                g.wait_for(lambda l: l.startswith('Reloading ') and
                           sum(1 for o in g.output() if o.startswith('Reloading ')) == n,
                           what='texture reload %d' % n)
                time.sleep(0.5)
                g.key('equal')
                shot = os.path.join(shots, 'screen%05d.tga' % (n + 1))
                wait_for_file(shot)
                # Every sprite and glyph draws as before the new context.
                diff = differing_pixels(shot, before, 10)
                check(diff <= 50, 'after toggle %d: %d pixels differ' % (n, diff))
            check(not any(l.startswith('keyDown 13') for l in g.output()),
                  'Alt-Enter reached the game')
            # Back in a window now (three toggles); Alt-Tab minimises, which
            # pauses, and the Tab press is not the game's.
            g.key('alt+Tab')
            g.wait_for('state paused')
            check(not any(l.startswith('keyDown 9 ') for l in g.output()),
                  'Alt-Tab reached the game')
        finally:
            g.stop()
        with open(os.path.join(folder, 'log.txt')) as f:
            log = f.read()
        check('Available video modes:' in log and
              'Picking closest available large-enough resolution that matches current '
              'aspect ratio:  1024 x 768' in log, 'full-screen mode choice log')
    # Started in a window, Alt-Enter is not a toggle.
    with XServer() as x, RunFolder() as folder:
        g = start(x, folder)
        try:
            g.window()
            g.wait_for('state running')
            g.key('alt+Return')
            g.wait_for('keyDown 13 paused=0')
            check(g.count('Toggling fullscreen') == 0, 'a window toggled to full screen')
        finally:
            g.stop()


def case_fullscreen_other_size(ref_dir):
    """Full screen on a screen larger than the 640 x 480 asked for: what the
    screen shows is the game's whole picture, in place, at the screen's size
    (a stretched smaller picture landed misplaced and cut off)."""
    for size in ((1024, 768), (1280, 720)):
        with XServer(*size) as x, RunFolder() as folder:
            fixtures.make_run_folder(folder)
            g = Game(x, PROGRAM, folder)
            try:
                win = g.window()
                g.wait_for('state running')
                r = subprocess.run(['xdotool', 'getwindowgeometry', win], env=x.env(),
                                   capture_output=True, text=True, timeout=10)
                check('Position: 0,0' in r.stdout and '%dx%d' % size in r.stdout,
                      '%s: window geometry %s' % (size, r.stdout))
                time.sleep(0.5)
                g.key('equal')
                shot = os.path.join(folder, 'screenShots', 'screen00001.tga')
                wait_for_file(shot)
                check(image_size(shot) == size, '%s: picture size %s' % (size, image_size(shot)))
                # The screen as X shows it is the game's own picture.
                screen = os.path.join(folder, 'screen.png')
                subprocess.run(['import', '-window', 'root', screen], env=x.env(), timeout=30,
                               check=True)
                diff = differing_pixels(screen, shot, 2)
                check(diff <= 20, '%s: the screen differs from the picture in %d pixels'
                      % (size, diff))
                # The square view spans the width, centred: the reference scene
                # scaled to the screen's width, its middle band as high as the
                # screen.
                w, h = size
                scaled = os.path.join(folder, 'scaled.png')
                subprocess.run(['convert', os.path.join(ref_dir, 'scene.png'), '-filter', 'point',
                                '-resize', '%dx%d' % (w, w * 3 // 4), '-background', 'black',
                                '-gravity', 'center', '-extent', '%dx%d' % size, scaled],
                               timeout=30, check=True)
                diff = differing_pixels(shot, scaled, 10)
                check(diff <= w * h // 20, '%s: %d pixels differ from the scaled scene'
                      % (size, diff))
            finally:
                g.stop()


def case_clipboard(ref_dir):
    with XServer() as x, RunFolder() as folder:
        g = start(x, folder)
        owner = None
        try:
            g.window()
            g.wait_for('state running')
            # Nobody owns the clipboard: an empty text.
            g.key('c')
            g.wait_for('clipboard []')
            owner = subprocess.Popen(['xclip', '-quiet', '-selection', 'clipboard', '-i'],
                                     env=x.env(), stdin=subprocess.PIPE,
                                     stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            owner.stdin.write('Bricklore clip 42'.encode())
            owner.stdin.close()
            time.sleep(0.5)
            g.key('c')
            g.wait_for('clipboard [Bricklore clip 42]')
        finally:
            g.stop()
            if owner is not None:
                owner.kill()
                owner.wait()


def case_speed_keys_and_language(ref_dir):
    with XServer() as x, RunFolder() as folder:
        os.makedirs(os.path.join(folder, 'languages'))
        with open(os.path.join(folder, 'languages', 'Testish.txt'), 'w') as f:
            f.write('loading "Lade Test"\nwriteFailed "Kein Schreiben"\n')
        with open(os.path.join(folder, 'language.txt'), 'w') as f:
            f.write('Testish\n')
        g = start(x, folder, settings={'enableSpeedControlKeys': 1}, env=ECHO_FRAMES)

        def frames_in(seconds):
            before = frames_drawn(g)
            time.sleep(seconds)
            return frames_drawn(g) - before
        try:
            g.window()
            # The language named by language.txt is in use from the start.
            g.wait_for('drawString Lade Test')
            g.wait_for('state running')
            normal = frames_in(1.0)
            g.key('asciicircum')  # "^": 2 frames per second
            g.wait_for(lambda l: l.startswith('keyDown 94 '), what='"^"')
            time.sleep(0.3)
            slow = frames_in(2.0)
            g.key('ampersand')  # "&": back to the target
            g.wait_for(lambda l: l.startswith('keyDown 38 '), what='"&"', timeout=10)
            time.sleep(0.3)
            again = frames_in(1.0)
        finally:
            g.stop()
        check(normal > 12, '%d frames in a second at the normal rate' % normal)
        check(2 <= slow <= 6, '%d frames in two seconds at 2 frames per second' % slow)
        check(again > 12, '%d frames in a second after "&"' % again)


# Lines of the test game that a playback must reproduce exactly.  The clock
# is checked apart: between recorded seconds a playback counts frames, so
# it may show a second the live game ended before reaching.
REPLAYED = ('pointer', 'keyDown', 'keyUp', 'specialKey', 'web ', 'state ')


def replayed_lines(lines):
    return [l for l in lines if l.startswith(REPLAYED)]


class WebBodyServer:
    """One page on 127.0.0.1 whose body holds blanks and a line break."""
    BODY = b'first line with  blanks\nsecond line'

    def __enter__(self):
        import http.server
        import threading
        body = self.BODY

        class Handler(http.server.BaseHTTPRequestHandler):
            def do_GET(self):
                self.send_response(200)
                self.send_header('Content-Length', str(len(body)))
                self.end_headers()
                self.wfile.write(body)

            def log_message(self, *args):
                pass

        self.server = http.server.HTTPServer(('127.0.0.1', 0), Handler)
        self.thread = threading.Thread(target=self.server.serve_forever, daemon=True)
        self.thread.start()
        self.url = 'http://127.0.0.1:%d/page' % self.server.server_address[1]
        return self

    def __exit__(self, *exc):
        self.server.shutdown()
        self.server.server_close()


def record_game(x, folder, url, secret=None):
    """Plays a short game with recording on; returns the game's output and
    the recording's path.  With a secret, 'm' masks the keys and the secret
    is typed after the web answer."""
    g = start(x, folder, settings={'recordGame': 1, 'testWebURL': url})
    try:
        win = g.window()
        g.wait_for('state running')
        g.xdo('mousemove', '--window', win, 400, 300)
        g.wait_for('pointerMove 40.00 -30.00')
        g.xdo('mousemove', '--window', win, 100, 120)
        g.xdo('click', 1)
        g.wait_for('pointerUp -110.00 60.00')
        g.key('a', 'Left', 'w')
        g.wait_for(lambda l: l.startswith('web ['), what='the web answer')
        if secret is not None:
            g.key('m', *secret)
            g.wait_for('keyDown %d paused=0' % ord(secret[-1]))
        # Let the clock tick at least once more.
        first = [l for l in g.output() if l.startswith('clock ')][0]
        g.wait_for(lambda l: l.startswith('clock ') and l != first, timeout=5,
                   what='a second clock tick')
        g.key('Escape')
        g.wait_for('state paused')
        g.key('percent')
        g.wait_exit()
    finally:
        g.stop()
    path = os.path.join(folder, 'recordedGames', 'recordedGame00001.txt')
    check(os.path.exists(path), 'no recording was written')
    return g.output(), path


def case_record_and_playback(ref_dir):
    import hashlib
    with XServer() as x, RunFolder() as folder, WebBodyServer() as web:
        recorded, path = record_game(x, folder, web.url)
        with open(path, 'rb') as f:
            data = f.read()
        header, rest = data.split(b'\n', 1)
        fields = header.decode().split(' ')
        # "<seed> seed, <fps> fps, <w>x<h>, fullScreen=<f>, <custom> <digest>"
        check(fields[1] == 'seed,' and fields[3] == 'fps,', 'header %r' % header)
        check(fields[4] == '640x480,' and fields[5] == 'fullScreen=0,', 'header %r' % header)
        custom, digest = fields[6], fields[7]
        check(custom == 'testGame', 'custom data %r' % custom)
        check(digest == hashlib.sha1((custom + 'testSalt').encode()).hexdigest().upper(),
              'the header digest is not SHA-1 of custom data and salt')
        check(b'\n0\n' in b'\n' + rest, 'no empty frame written as "0"')
        check(WebBodyServer.BODY in rest, 'the web body is not in the recording raw')
        check(b' kd 97 ' in rest and b' mb 1 1 ' in rest, 'key or button events missing')

    # Played back with no server: the same events, answers and clock, and
    # the recorded "%" ends the game.
    with XServer() as x, RunFolder() as folder2:
        fixtures.make_run_folder(folder2, settings=WINDOWED)
        os.makedirs(os.path.join(folder2, 'playbackGame'))
        with open(os.path.join(folder2, 'playbackGame', 'recordedGame00001.txt'), 'wb') as f:
            f.write(data)
        # Never played: a name starting with ".".
        with open(os.path.join(folder2, 'playbackGame', '.hidden'), 'w') as f:
            f.write('not a recording\n')
        g = Game(x, PROGRAM, folder2)
        try:
            g.wait_exit(timeout=60)
        finally:
            g.stop()
        played = g.output()
        check(replayed_lines(played)[:len(replayed_lines(recorded))] ==
              replayed_lines(recorded),
              'playback differs from the recorded game:\nrecorded:\n%s\nplayed:\n%s' %
              ('\n'.join(replayed_lines(recorded)), '\n'.join(replayed_lines(played))))
        check(any(l == 'web [first line with  blanks' for l in played),
              'the web body did not replay byte for byte')
        live_clock = [l for l in recorded if l.startswith('clock ')]
        played_clock = [l for l in played if l.startswith('clock ')]
        check(len(live_clock) >= 2 and played_clock[:len(live_clock)] == live_clock,
              'the recorded clock did not replay: %s against %s' % (live_clock, played_clock))


def case_playback_guards(ref_dir):
    # Keys typed while masked are recorded as placeholders.
    with XServer() as x, RunFolder() as folder, WebBodyServer() as web:
        _, path = record_game(x, folder, web.url, secret='qz')
        with open(path, 'rb') as f:
            data = f.read()
        check(b' kd 88 ' in data, 'no placeholder in the recording')
        check(b' kd 113 ' not in data and b' kd 122 ' not in data,
              'a masked key was recorded as typed')

    # A header whose digest does not match: the game runs live.
    with XServer() as x, RunFolder() as folder2:
        fixtures.make_run_folder(folder2, settings=WINDOWED)
        os.makedirs(os.path.join(folder2, 'playbackGame'))
        with open(os.path.join(folder2, 'playbackGame', 'game.txt'), 'wb') as f:
            f.write(data.replace(b'testGame', b'testGamf', 1))
        g = Game(x, PROGRAM, folder2)
        try:
            win = g.window()
            g.wait_for('state running')
            g.xdo('mousemove', '--window', win, 400, 300)
            g.wait_for('pointerMove 40.00 -30.00')
            with open(os.path.join(folder2, 'log.txt'), errors='replace') as f:
                log = f.read()
            check('Hash check failed for custom data in playback file' in log,
                  'no hash failure in the log')
        finally:
            g.stop()

    # Escape during playback: it stops, everything is released, the game
    # goes on live.
    # Asked to record as well: a playback is never recorded.
    with XServer() as x, RunFolder() as folder3:
        fixtures.make_run_folder(folder3, settings=dict(WINDOWED, recordGame=1))
        os.makedirs(os.path.join(folder3, 'playbackGame'))
        # Slow the game down so the playback is still running when the key
        # comes: the recording with many empty frames in front.
        header, rest = data.split(b'\n', 1)
        with open(os.path.join(folder3, 'playbackGame', 'game.txt'), 'wb') as f:
            f.write(header + b'\n' + b'0\n' * 600 + rest)
        g = Game(x, PROGRAM, folder3)
        try:
            g.window()
            g.wait_for('state running')
            g.key('Escape')
            stop = g.wait_for('User terminated recorded event playback with ESC')
            g.wait_for('specialKeyUp 119')
            after = g.output()[stop:]
            check('keyUp 254' in after and 'keyUp 0' in after, 'keys were not released')
            check(any(l.startswith('pointerUp') for l in after), 'buttons were not released')
            check(g.proc.poll() is None, 'the game ended with the playback')
            check(not os.path.exists(os.path.join(folder3, 'recordedGames',
                                                  'recordedGame00001.txt')),
                  'the game was recorded after playback')
        finally:
            g.stop()


def case_paused_throttle(ref_dir):
    with XServer() as x, RunFolder() as folder:
        g = start(x, folder, env=ECHO_FRAMES)

        def frames_in(seconds):
            before = frames_drawn(g)
            time.sleep(seconds)
            return frames_drawn(g) - before
        try:
            g.window()
            g.wait_for('state running')
            g.key('Escape')
            g.wait_for('state paused')
            paused_at = frames_drawn(g)
            # Full rate for the first 5 x 60 paused frames (counted in frames:
            # a loaded machine may draw them slower than 60 a second)...
            early = frames_in(1.0)
            deadline = time.time() + waiting.limit(40)
            while frames_drawn(g) < paused_at + 5 * 60 + 5 and time.time() < deadline:
                time.sleep(0.1)
            # ...then about two frames per second.
            throttled = frames_in(2.0)
            # Any key press restores the full rate, still paused.
            g.key('a')
            g.wait_for('keyDown 97 paused=1', timeout=5)
            time.sleep(0.3)
            woken = frames_in(1.0)
        finally:
            g.stop()
        check(early > 12, '%d frames in the first paused second' % early)
        check(2 <= throttled <= 6, '%d frames in two throttled seconds' % throttled)
        check(woken > 12, '%d frames in a second after a key press' % woken)


CASES = {name[5:]: fn for name, fn in globals().items() if name.startswith('case_')}

if __name__ == '__main__':
    PROGRAM = os.path.abspath(sys.argv[1])
    ref = os.path.abspath(sys.argv[2])
    case = sys.argv[3]
    try:
        CASES[case](ref)
    except TestFailure as e:
        print('FAILED: %s' % e)
        sys.exit(1)
    print('passed')
