// Copyright (C) 2026 Veltrane <https://tarvello.app/>
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "core/ascii.h"
#include "engine/myhtml_access.h"

#include <string>
#include <string_view>
#include <unordered_set>

namespace tarvello::engine {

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

    static bool Same(const Name& a, const Name& b)
    {
        if (a.ns != b.ns || a.key.size() != b.key.size()) {
            return false;
        }
        for (size_t k = 0; k < a.key.size(); ++k) {
            if (AsciiLower(a.key[k]) != AsciiLower(b.key[k])) {
                return false;
            }
        }
        return true;
    }

    static std::string Folded(const Name& name)
    {
        std::string folded(1, static_cast<char>('0' + name.ns));
        for (const char c : name.key) {
            folded += AsciiLower(c);
        }
        return folded;
    }

    static constexpr size_t SmallCount = 16;
    Name small_[SmallCount];
    size_t count_ = 0;
    std::unordered_set<std::string> many_;
};

// One attribute as the DOM has it: its namespace prefix ("xlink", "xml", "xmlns" or none), its local name
// and its value, all pointing into the parser's tree.
struct DomAttribute {
    std::string_view prefix;
    std::string_view localName;
    std::string_view value;
};

// Calls visit(const DomAttribute&) for each attribute of the element that the DOM has, in source order.
template <typename Visit>
void ForEachDomAttribute(myhtml_tree_node_t* node, Visit&& visit)
{
    AttributeFilter filter;
    for (myhtml_tree_attr_t* attr = myhtml_node_attribute_first(node); attr != nullptr;
         attr = myhtml_attribute_next(attr)) {
        if (!filter.Keep(attr)) {
            continue;
        }
        size_t keyLength = 0;
        size_t valueLength = 0;
        const char* key = myhtml_attribute_key(attr, &keyLength);
        const char* value = myhtml_attribute_value(attr, &valueLength);
        DomAttribute attribute;
        attribute.localName = std::string_view(key, keyLength); // Keep refuses nameless attributes
        attribute.value = value == nullptr ? std::string_view() : std::string_view(value, valueLength);
        switch (myhtml_attribute_namespace(attr)) {
        case MyHTML_NAMESPACE_XLINK:
            attribute.prefix = "xlink";
            break;
        case MyHTML_NAMESPACE_XML:
            attribute.prefix = "xml";
            break;
        case MyHTML_NAMESPACE_XMLNS:
            if (attribute.localName != "xmlns") {
                attribute.prefix = "xmlns";
            }
            break;
        default:
            break;
        }
        visit(attribute);
    }
}

} // namespace tarvello::engine
