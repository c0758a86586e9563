#pragma once

#include <QString>
#include <optional>

namespace tarvik {

enum class DialogButtons { Ok, OkCancel };
enum class DialogIcon { None, Exclamation };
enum class DialogAnswer { Ok, Cancel };

// Modal message boxes.
class Dialogs {
public:
    virtual ~Dialogs() = default;
    virtual DialogAnswer message(const QString& text, DialogButtons buttons, DialogIcon icon,
                                 const QString& title) = 0;
    // Asks for one line of text of at most maxLength characters; nothing when cancelled.
    // Where nobody can answer, nothing.
    virtual std::optional<QString> askText(const QString& /*prompt*/, qsizetype /*maxLength*/,
                                           const QString& /*title*/) {
        return std::nullopt;
    }
};

} // namespace tarvik
