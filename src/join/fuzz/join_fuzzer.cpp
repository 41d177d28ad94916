// libFuzzer target: any bytes as the content of one to three pages, joined as the browser route joins
// them. The input is split at the byte sequence "\n--\n" so the fuzzer can build lists of pages.

#include "join/file_join.h"
#include "join/text_decoding.h"
#include "join/unicode_text.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    std::vector<std::string_view> pages;
    size_t at = 0;
    while (pages.size() < 2) {
        const size_t separator = input.find("\n--\n", at);
        if (separator == std::string_view::npos) {
            break;
        }
        pages.push_back(input.substr(at, separator - at));
        at = separator + 4;
    }
    pages.push_back(input.substr(at));

    const std::string joined = tarvello::join::JoinPages(pages, std::chrono::seconds(5));
    if (!tarvello::join::IsValidUtf8(joined)) {
        __builtin_trap(); // the joined document is always UTF-8
    }
    (void)tarvello::join::Utf16ToUtf8(input, false);
    (void)tarvello::join::RepairUtf8(input);
    return 0;
}
