// The two options every program answers before it reads a setting, opens a
// window or loads data: --help and --version.
#ifndef OSTRAKIT_PROGRAM_OPTIONS_H
#define OSTRAKIT_PROGRAM_OPTIONS_H

enum ProgramOption { PROGRAM_OPTION_NONE, PROGRAM_OPTION_HELP, PROGRAM_OPTION_VERSION };

// The first of --help (or -h) and --version among the arguments after the
// program name, up to a "--" that ends the options.
ProgramOption findProgramOption(int inNumArgs, char **inArgs);

// The last path step of argv[0] (the name the program was started as), or
// inFallback when there is none.
const char *programName(int inNumArgs, char **inArgs, const char *inFallback);

#endif
