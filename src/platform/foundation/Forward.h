#pragma once

namespace foundation {

class Value;
class Dictionary;
struct Date;
enum class ValueType;
class Url;
class RegularExpression;
class XmlEventReader;
class XmlEventDelegate;

} // namespace foundation
