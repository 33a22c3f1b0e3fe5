// Test names for tables of cases: each case's `name`, with every character
// that is not a letter or digit turned into an underscore.
#pragma once

#include <cctype>
#include <string>

namespace files_test {

struct CaseName {
    template <class Info>
    std::string operator()(const Info& info) const {
        std::string n = info.param.name;
        for (char& ch : n)
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return n;
    }
};

}  // namespace files_test
