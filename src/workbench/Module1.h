#pragma once

#include <QString>

#include <cstdint>

class QWidget;

namespace platform {
class MessageBoxes;
}

namespace workbench {

// The two text converters of the rule export. Character codes are those of the ANSI code page the
// program's users have, Chinese GBK (code page 936): one byte for ASCII, two for a Chinese
// character, read as a signed 16-bit number. A character that code page lacks counts as "?" (63).
class Module1 {
public:
    explicit Module1(platform::MessageBoxes& messages, QWidget* parent = nullptr);

    // The codes of the text's characters in decimal, separated by single spaces ("A中" gives
    // "65 -10544"). An empty text shows "字符串不能为空 " and gives an empty text.
    QString TextToCodes(const QString& text);

    // Each character's code XOR a number drawn from a generator that `seed` restarts, so equal
    // texts and seeds give equal results. A negative seed becomes its absolute value, in the
    // caller's variable too. On failure a message shows the failure's number and description
    // ("6\溢出" for a seed without absolute value) and the result is empty.
    QString ScrambleText(const QString& text, std::int32_t& seed);

    // The generator's fixed scale and the inclusive window its drawn numbers must fall in.
    static constexpr int kScale = 64;
    static constexpr int kWindowLow = 1;
    static constexpr int kWindowHigh = 31;

    // A character's code page 936 code (63 when it has none), and the character of a code
    // ("?" when the code stands for none).
    static int ansiCode(QChar character);
    static QChar fromAnsiCode(int code);
    // The text in code page 936 bytes; characters it lacks become "?".
    static QByteArray toAnsi(const QString& text);

private:
    platform::MessageBoxes& m_messages;
    QWidget* m_parent;
};

} // namespace workbench
