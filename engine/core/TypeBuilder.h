#pragma once
// TypeBuilder: what a type's static Reflect(TypeBuilder<T>&) uses to list its
// serialised fields and bindable methods.

#include <functional>
#include <string>
#include <vector>

#include "engine/core/TypeInfo.h"

namespace engine {

struct FieldInfo {
    std::string name;
};

struct MethodInfo {
    std::string name;
};

template <class T>
class TypeBuilder {
public:
    explicit TypeBuilder(TypeInfo& info) : info_(info) {}

private:
    TypeInfo& info_;
};

template <class T>
void ReflectInto(TypeInfo& info) {
    if constexpr (requires(TypeBuilder<T>& b) { T::Reflect(b); }) {
        TypeBuilder<T> builder(info);
        T::Reflect(builder);
    }
}

}  // namespace engine
