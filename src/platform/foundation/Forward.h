/*
 * Declares foundation types by name only, so headers can refer to them without including their
 * definitions.
 */
#pragma once

namespace foundation {

class Value;
class Dictionary;
struct Date;
// An opaque enum class declaration fixes the underlying type as int, so each definition must
// match.
enum class ValueType;
class Url;
class RegularExpression;
class JsonReader;
enum class JsonStyle;
class XmlEventReader;
class XmlEventDelegate;
struct XmlAttributes;
struct XmlParseError;
struct XmlParseResult;

enum class ClockMode;
enum class Repeats;

class RunLoop;
class Timer;
class Thread;
class Semaphore;
struct Notification;
class Observation;
class NotificationCenter;
enum class FilePermissions;
class Sandbox;
class Log;
class LogCapture;
class PropertyList;
class UserDefaults;
class KeyedArchive;

} // namespace foundation
