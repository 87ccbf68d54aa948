#pragma once

// Members that a class keeps only for its tests are private; the class names
// a "<Class>TestAccess" struct as its friend, and that struct lives beside
// the tests, so the library's exported header offers them to nobody else.
//
// KORA_TEST_ACCESS(Class, name) declares, inside such a struct, the static
// forwarder name(object, args...), which calls object.name(args...) on a
// Class or on a class derived from it.

#include <type_traits>
#include <utility>

#define KORA_TEST_ACCESS(Class, name)                                                        \
    template <typename Object, typename... Args>                                             \
    static decltype(auto) name(Object& object, Args&&... args)                               \
    {                                                                                        \
        static_assert(std::is_base_of<Class, std::remove_const_t<Object>>::value,            \
                      #name " is reached on a " #Class);                                     \
        return object.name(std::forward<Args>(args)...);                                     \
    }
