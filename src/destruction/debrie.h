// Debrie: the fragment-set templates of one debris detail level, as a block holds them.
#pragma once

#include "platform/scene/field.h"

#include <vector>

namespace destruct {

struct Debrie {
    std::vector<TemplateRef> debries;
    void visitFields(FieldVisitor& v) { v.field("debries", debries); }
};

} // namespace destruct
