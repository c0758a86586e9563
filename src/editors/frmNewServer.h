#pragma once

#include <QWidget>

class QLabel;
class QLineEdit;

namespace tarvik {

class Program;

// The dialog that adds a web server or edits the selected one. Whether it adds or edits is
// read from the shared edit flag when it loads and again at OK; the slot it edits is the
// one selected at the moment of OK. Closing it unloads it.
class frmNewServer final : public QWidget {
    Q_OBJECT
public:
    explicit frmNewServer(Program& program);

    // Fills the fields from the selected slot when it opens to edit.
    void Load();
    void command1_Click(); // OK
    void Image2_Click();   // cancel

    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* Label4 = nullptr; // the title
    QLineEdit* txtURL = nullptr;
    QLineEdit* txtIP = nullptr;
    QLineEdit* txtMachineName = nullptr;
    QLabel* Image2 = nullptr;
    QLabel* command1 = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void addServer();
    void editServer();
    bool allFieldsFilled() const;
    void tell(const QString& message);

    Program& program_;
};

// Shows the server editor without waiting for it. An editor already open is only brought to
// the front, as it stands.
void ShowServerEditor(Program& program);

} // namespace tarvik
