#pragma once

#include <cstddef>
#include <string>

namespace ui {

// A stretch of text counted in Unicode code points (not UTF-16 units), as the application counts characters.
struct TextRange {
    std::size_t location = 0;
    std::size_t length = 0;

    friend bool operator==(const TextRange&, const TextRange&) = default;
};

enum class KeyboardType {
    Default,
    ASCIICapable,
    NumbersAndPunctuation,
    URL,
    NumberPad,
    PhonePad,
    NamePhonePad,
    EmailAddress,
    DecimalPad,
    Twitter,
};
enum class ReturnKeyType { Default, Go, Google, Join, Next, Route, Search, Send, Yahoo, Done, EmergencyCall };
enum class TextAutocapitalizationType { None, Words, Sentences, AllCharacters };
enum class TextAutocorrectionType { Default, No, Yes };

// A responder that takes typed text, as text fields and text views do; the device shell and the test harness
// type into the first responder through it. It also carries the traits that choose the keyboard.
// Main thread only.
class KeyInput {
public:
    virtual ~KeyInput() = default;
    virtual bool hasText() const = 0;
    // One piece of typed text, inserted at the end of the text; "\n" is the return key.
    virtual void insertText(const std::string& text) = 0;
    // Removes the last code point.
    virtual void deleteBackward() = 0;
    // The return key alone.
    virtual void pressReturn() { insertText("\n"); }

    KeyboardType keyboardType() const { return m_keyboardType; }
    void setKeyboardType(KeyboardType type) { m_keyboardType = type; }
    ReturnKeyType returnKeyType() const { return m_returnKeyType; }
    void setReturnKeyType(ReturnKeyType type) { m_returnKeyType = type; }
    TextAutocapitalizationType autocapitalizationType() const { return m_autocapitalizationType; }
    void setAutocapitalizationType(TextAutocapitalizationType type) { m_autocapitalizationType = type; }
    TextAutocorrectionType autocorrectionType() const { return m_autocorrectionType; }
    void setAutocorrectionType(TextAutocorrectionType type) { m_autocorrectionType = type; }
    bool isSecureTextEntry() const { return m_secureTextEntry; }
    void setSecureTextEntry(bool secure) { m_secureTextEntry = secure; }
    bool enablesReturnKeyAutomatically() const { return m_enablesReturnKeyAutomatically; }
    void setEnablesReturnKeyAutomatically(bool enables) { m_enablesReturnKeyAutomatically = enables; }

private:
    KeyboardType m_keyboardType = KeyboardType::Default;
    ReturnKeyType m_returnKeyType = ReturnKeyType::Default;
    TextAutocapitalizationType m_autocapitalizationType = TextAutocapitalizationType::Sentences;
    TextAutocorrectionType m_autocorrectionType = TextAutocorrectionType::Default;
    bool m_secureTextEntry = false;
    bool m_enablesReturnKeyAutomatically = false;
};

}
