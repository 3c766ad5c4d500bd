// The shared text parser and tokenizer: the first line names the extra
// delimiters, the rest is read token by token with each kind of value read.
#include "core/parser.h"
#include "fuzz_support.h"

using namespace quorbel;

namespace {

void ReadEverything(cParser& parser)
{
    int guard = 0;
    while (!parser.IsEnd() && ++guard < 100000) {
        parser.SaveState();
        fuzz::Refusable([&] {
            switch (guard % 7) {
            case 0: { std::string s; parser.ReadString(s); break; }
            case 1: { int i; parser.ReadInt(i); break; }
            case 2: { float f; parser.ReadFloat(f); break; }
            case 3: { bool b; parser.ReadBool(b); break; }
            case 4: { float v[3]; parser.ReadVector(v, 3); break; }
            case 5: { std::vector<float> v; parser.ReadVectorAny(v); break; }
            default: parser.SkipBlock(); break;
            }
        });
        parser.RestoreState();
        parser.NextToken();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text = fuzz::Text(data, size);
    const size_t newline = text.find('\n');
    cParser parser;
    fuzz::Refusable([&] {
        if (newline != std::string::npos)
            parser.AddDelimiter(text.substr(0, newline).c_str());
        parser.SetSource(newline == std::string::npos ? text : text.substr(newline + 1));
        ReadEverything(parser);
    });
    return 0;
}
