#pragma once

#include <type_traits>

namespace ui {

// Opt-in bitwise operators for flag enums: specialise EnableBitMask<E> with `value = true`.
template<typename E>
struct EnableBitMask : std::false_type { };

template<typename E>
concept BitMaskEnum = std::is_enum_v<E> && EnableBitMask<E>::value;

template<BitMaskEnum E>
constexpr std::underlying_type_t<E> bits(E e)
{
    return static_cast<std::underlying_type_t<E>>(e);
}
template<BitMaskEnum E>
constexpr E operator|(E a, E b)
{
    return static_cast<E>(bits(a) | bits(b));
}
template<BitMaskEnum E>
constexpr E operator&(E a, E b)
{
    return static_cast<E>(bits(a) & bits(b));
}
template<BitMaskEnum E>
constexpr E operator~(E a)
{
    return static_cast<E>(~bits(a));
}
template<BitMaskEnum E>
constexpr E& operator|=(E& a, E b)
{
    return a = a | b;
}
template<BitMaskEnum E>
constexpr E& operator&=(E& a, E b)
{
    return a = a & b;
}
// True when any flag of `flags` is set in `set`.
template<BitMaskEnum E>
constexpr bool hasAny(E set, E flags)
{
    return bits(set & flags) != 0;
}

}
