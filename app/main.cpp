/*
 * Passes control to cli_main and turns an escaping standard exception into status 2.
 */
#include <exception>
#include <iostream>

#include "app/cli.h"

int main(int argc, char** argv) {
    try {
        return cli_main(argc, argv);
    } catch (const std::exception& e) {
        std::cerr << "obravik: " << e.what() << "\n";
        return 2;
    }
}
