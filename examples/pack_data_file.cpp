// Packs a plain template data file into the scrambled form that templates
// ship in their "datas/" folder, then reads the pack back to check that it
// decodes to the same text.
//
//   pack_data_file <plain file> <packed file>
//
// examples/template-src/make-datas.sh uses it to rebuild the example
// template's data files from their plain sources.

#include "core/FileCodec.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

namespace {

std::string readWhole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <plain file> <packed file>\n", argv[0]);
        return 2;
    }
    const std::string plain = argv[1];
    const std::string packed = argv[2];
    const size_t slash = plain.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : plain.substr(0, slash);
    const std::string name = slash == std::string::npos ? plain : plain.substr(slash + 1);
    // The pack stores the name in a 50-byte field, NUL-terminated.
    if (name.empty() || name.size() >= 50) {
        std::fprintf(stderr, "%s: the file name must be 1 to 49 bytes long\n", plain.c_str());
        return 1;
    }
    const std::string text = readWhole(plain);
    if (text.empty()) {
        std::fprintf(stderr, "%s: missing or empty\n", plain.c_str());
        return 1;
    }

    FileCodec writer(FileCodecScrambled);
    if (!writer.createPack(folder, name, packed)) {
        std::fprintf(stderr, "%s: could not write the pack\n", packed.c_str());
        return 1;
    }
    FileCodec reader(FileCodec::getFileCodecVersion(packed));
    if (reader.version != FileCodecScrambled || !reader.decodePack(packed) || reader.text != text) {
        std::fprintf(stderr, "%s: the pack does not read back as %s\n", packed.c_str(), plain.c_str());
        return 1;
    }
    std::printf("%s -> %s (%zu bytes)\n", plain.c_str(), packed.c_str(), text.size());
    return 0;
}
