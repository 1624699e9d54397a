// bricklore-data: signs, checks and draws a contact sheet of the game data.
#include <stdio.h>
#include <string.h>

#include <string>

#include "toolSupport.h"

namespace {

void usage() {
    fprintf(stderr,
            "usage: bricklore-data sign|check|contact-sheet [--elements DIR] [--key FILE] "
            "[--graphics DIR] [--out FILE]\n");
}

}  // namespace

int main(int argc, char **argv) {
    if (argc < 2) {
        usage();
        return 2;
    }
    std::string command = argv[1];
    ToolOptions options;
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
