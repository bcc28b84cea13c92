// kesbo-dostext INPUT OUTPUT: writes the UTF-8 text INPUT as code page 437 with CR LF line
// ends. Used by the build for every text file of the distribution; a text that cannot be
// converted stops the build with the line at fault.
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

#include "dist/dos_text.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: kesbo-dostext INPUT OUTPUT\n";
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::cerr << argv[1] << ": cannot be read\n";
        return 1;
    }
    const std::string utf8{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const DosTextResult converted = ToDosText(utf8);
    if (!converted.ok) {
        std::cerr << argv[1] << ": " << converted.error << "\n";
        return 1;
    }
    std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
    out << converted.text;
    out.close();
    if (!out) {
        std::cerr << argv[2] << ": cannot be written\n";
        return 1;
    }
    return 0;
}
