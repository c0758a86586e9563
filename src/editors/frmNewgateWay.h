#pragma once

#include <QWidget>

class QLabel;
class QLineEdit;
class QToolButton;

namespace tarvik {

class Program;

// The dialog that adds a gateway or edits the selected one. Modeless; closing it destroys it,
// so every opening starts afresh. Whether it adds or edits, and which slot it edits, is read
// when it loads and again at OK.
class frmNewgateWay final : public QWidget {
    Q_OBJECT
public:
    explicit frmNewgateWay(Program& program);

    // In edit mode: the edit title and the selected gateway's fields.
    void Load();

    // OK: stores the entry when its fields pass, refreshes the grids and closes.
    void okClicked();

    QLabel* Label4 = nullptr; // the title
    QLabel* Label2 = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label3 = nullptr;
    QLineEdit* txtGateWayName = nullptr;
    QLineEdit* txtGateWayIP = nullptr;
    QLineEdit* txtGateWayPort = nullptr;
    QToolButton* Image1 = nullptr; // OK
    QToolButton* Image2 = nullptr; // cancel

private:
    void add();
    void edit();

    Program& program_;
};

} // namespace tarvik
