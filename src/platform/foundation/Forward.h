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

enum class ClockMode;
enum class Repeats;

class RunLoop;
class Timer;
class Thread;
class Semaphore;

} // namespace foundation
