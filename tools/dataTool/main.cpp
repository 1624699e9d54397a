// bricklore-data: signs, checks and draws a contact sheet of the game data.
#include <stdio.h>
#include <string.h>

#include <string>

#include "brickloreVersion.h"
#include "ostrakit/system/programOptions.h"
#include "toolSupport.h"

namespace {

void usage(FILE *inTo = stderr) {
    fprintf(inTo,
            "usage: bricklore-data sign|check|contact-sheet [--elements DIR] [--key FILE] "
            "[--graphics DIR] [--out FILE]\n");
}

}  // namespace

int main(int argc, char **argv) {
    // Help and version are answered before any command is parsed, so they exit with 0 without
    // needing a command, a key or an element folder.
    switch (findProgramOption(argc, argv)) {
        case PROGRAM_OPTION_HELP:
            usage(stdout);
            printf(
                "  sign           write the signature files of the element data\n"
                "  check          check every signature and the data's rules\n"
                "  contact-sheet  draw every element picture into one TGA\n"
                "  --help, --version  show this text or the version and exit\n"
                "See tools/README.md or bricklore-data(1) for the defaults.\n");
            return 0;
        case PROGRAM_OPTION_VERSION:
            printf("bricklore-data %s\n", BRICKLORE_VERSION);
            return 0;
        case PROGRAM_OPTION_NONE:
            break;
    }
    if (argc < 2) {
        usage();
        return 2;
    }
    std::string command = argv[1];
    ToolOptions options;
    // Options come in name and value pairs: the loop steps over the name and the ++i below over
    // its value. With "check --key k.ini", i is 2 at the name and 3 at the value. A name at the
    // end of the line is refused before it is known to be valid, and an option given twice keeps
    // its last value.
    for (int i = 2; i < argc; i++) {
        std::string option = argv[i];
        if (i + 1 >= argc) {
            fprintf(stderr, "option %s needs a value\n", option.c_str());
            usage();
            return 2;
        }
        std::string value = argv[++i];
        if (option == "--elements") {
            options.elements = value;
        } else if (option == "--key") {
            options.keyFile = value;
        } else if (option == "--graphics") {
            options.graphics = value;
        } else if (option == "--out") {
            options.out = value;
        } else {
            fprintf(stderr, "unknown option %s\n", option.c_str());
            usage();
            return 2;
        }
    }
    // The command is compared only after the options parse, so a bad option is reported ahead of a
    // bad command. A command's own status is passed on as the exit status.
    if (command == "sign") {
        return runSign(options);
    }
    if (command == "check") {
        return runCheck(options);
    }
    if (command == "contact-sheet") {
        return runContactSheet(options);
    }
    fprintf(stderr, "unknown command %s\n", command.c_str());
    usage();
    return 2;
}
