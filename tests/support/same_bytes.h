// Comparisons of bytes that, on a failure, say where the bytes first differ
// and show a few of them there, with both sizes, rather than printing both
// in full: EXPECT_TRUE(same_bytes(want, got)).
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <map>
#include <string>

namespace bytes_detail {

// The bytes of `bytes` from `from` up to `to` in hex, or "its end" where
// there are none.
inline std::string hex_between(const std::string& bytes, std::size_t from, std::size_t to) {
    std::string shown;
    for (std::size_t i = from; i < std::min(to, bytes.size()); ++i) {
        char digits[4];
        std::snprintf(digits, sizeof digits, "%02X", static_cast<unsigned char>(bytes[i]));
        if (!shown.empty()) shown += ' ';
        shown += digits;
    }
    return shown.empty() ? "its end" : shown;
}

}  // namespace bytes_detail

// Succeeds if `got` holds exactly the bytes of `want`; otherwise fails with
// "first difference at 372 (after FF FF): want 46 94 D0, got 45 94 D0;
// sizes: want 381, got 381".
inline testing::AssertionResult same_bytes(const std::string& want, const std::string& got) {
    if (want == got) return testing::AssertionSuccess();
    std::size_t common = std::min(want.size(), got.size());
    std::size_t at = static_cast<std::size_t>(
        std::mismatch(want.begin(), want.begin() + static_cast<std::ptrdiff_t>(common), got.begin()).first -
        want.begin());
    constexpr std::size_t before = 2, after = 3;
    testing::AssertionResult failure = testing::AssertionFailure();
    failure << "first difference at " << at;
    if (at > 0) failure << " (after " << bytes_detail::hex_between(want, at - std::min(at, before), at) << ")";
    return failure << ": want " << bytes_detail::hex_between(want, at, at + after) << ", got "
                   << bytes_detail::hex_between(got, at, at + after) << "; sizes: want " << want.size() << ", got "
                   << got.size();
}

// Succeeds if `got` has the entries of `want`, each with the same content
// (a file's bytes, or what the harness writes for another kind of entry);
// otherwise names the entries missing or extra and, for each that differs,
// where its bytes first differ.
inline testing::AssertionResult same_files(const std::map<std::string, std::string>& want,
                                           const std::map<std::string, std::string>& got) {
    if (want == got) return testing::AssertionSuccess();
    testing::AssertionResult failure = testing::AssertionFailure();
    const char* separator = "";
    for (const auto& [name, content] : want) {
        auto found = got.find(name);
        if (found == got.end()) {
            failure << separator << name << ": missing";
        } else if (found->second != content) {
            failure << separator << name << ": " << same_bytes(content, found->second).message();
        } else {
            continue;
        }
        separator = "\n";
    }
    for (const auto& [name, content] : got) {
        if (want.count(name)) continue;
        failure << separator << name << ": not wanted, holds " << content.size() << " bytes";
        separator = "\n";
    }
    return failure;
}
