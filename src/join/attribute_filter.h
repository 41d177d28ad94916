#pragma once

#include "join/myhtml_access.h"

#include <string>
#include <string_view>
#include <unordered_set>

namespace tarvello::join {

// Decides which of an element's attributes the DOM has. The library keeps every attribute the source
// wrote, but HTML keeps only the first of several with the same name, and has no nameless ones (the
// library adds one for "<input a />"). Names are compared as the source wrote them: lower case, before
// SVG's letter-case adjustments. Cheap for the usual handful of attributes, linear for many.
class AttributeFilter {
public:
    // True when the attribute is one the DOM has; call in order for each attribute of one element.
    bool Keep(myhtml_tree_attr_t* attr)
    {
        size_t length = 0;
        const char* key = myhtml_attribute_key(attr, &length);
        if (key == nullptr || length == 0) {
            return false;
        }
        const Name name{myhtml_attribute_namespace(attr), std::string_view(key, length)};
        if (count_ < SmallCount) {
            for (size_t k = 0; k < count_; ++k) {
                if (Same(small_[k], name)) {
                    return false;
                }
            }
            small_[count_++] = name;
            if (count_ == SmallCount) {
                for (const Name& earlier : small_) {
                    many_.insert(Folded(earlier));
                }
            }
            return true;
        }
        return many_.insert(Folded(name)).second;
    }

private:
    struct Name {
        myhtml_namespace_t ns = MyHTML_NAMESPACE_UNDEF;
        std::string_view key;
    };

    static char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

    static bool Same(const Name& a, const Name& b)
    {
        if (a.ns != b.ns || a.key.size() != b.key.size()) {
            return false;
        }
        for (size_t k = 0; k < a.key.size(); ++k) {
            if (Lower(a.key[k]) != Lower(b.key[k])) {
                return false;
            }
        }
        return true;
    }

    static std::string Folded(const Name& name)
    {
        std::string folded(1, static_cast<char>('0' + name.ns));
        for (const char c : name.key) {
            folded += Lower(c);
        }
        return folded;
    }

    static constexpr size_t SmallCount = 16;
    Name small_[SmallCount];
    size_t count_ = 0;
    std::unordered_set<std::string> many_;
};

} // namespace tarvello::join
