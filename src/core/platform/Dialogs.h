#pragma once

#include <QString>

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
};

} // namespace tarvik
