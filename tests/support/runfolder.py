"""A scratch copy of the build's run folder for one run of a window program,
and the environment such a program runs in under a private Xvfb."""
import contextlib
import os
import shutil
import tempfile


def copy_run_folder(run_dir, folder, settings, keep_screenshots=False):
    """Copies run_dir to folder (which must not exist yet) and writes the
    settings, (key, value) pairs, into its settings folder.  The copy starts
    without screenshots, so the program's first one gets the first number,
    unless keep_screenshots."""
    shutil.copytree(run_dir, folder)
    for key, value in settings:
        with open(os.path.join(folder, 'settings', key + '.ini'), 'w') as f:
            f.write(str(value))
    if not keep_screenshots:
        shutil.rmtree(os.path.join(folder, 'screenShots'), ignore_errors=True)


def program_env(display, **extra):
    """This environment with the program on Xvfb display number `display`,
    silent, and the given variables."""
    env = dict(os.environ, DISPLAY=':%d' % display, SDL_AUDIODRIVER='dummy', **extra)
    # In the sanitizer build the window libraries (SDL, Mesa) keep
    # allocations to the end; leaks are the unit tests' business.
    env['ASAN_OPTIONS'] = (env.get('ASAN_OPTIONS', '') + ':detect_leaks=0').lstrip(':')
    return env


# A 640 x 480 window, the size the reference pictures are taken at.
WINDOW_640X480 = (('screenWidth', 640), ('screenHeight', 480), ('fullscreen', 0))


@contextlib.contextmanager
def scratch_run_folder(run_dir, prefix, settings, keep_screenshots=False, keep=False):
    """A copy of run_dir made by copy_run_folder, as 'run' in a new temporary
    folder named with prefix; yields the copy's path.  The temporary folder
    goes at the end of the block, unless keep (then its path is printed)."""
    work = tempfile.mkdtemp(prefix=prefix)
    try:
        folder = os.path.join(work, 'run')
        copy_run_folder(run_dir, folder, settings, keep_screenshots)
        yield folder
    finally:
        if keep:
            print('kept', work)
        else:
            shutil.rmtree(work, ignore_errors=True)
