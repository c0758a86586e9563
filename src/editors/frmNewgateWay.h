#pragma once

#include <QWidget>

class QLabel;
class QLineEdit;

namespace tarvik {

class Program;

// The dialog that adds a gateway or edits the selected one. Whether it adds or edits is read
// from the shared edit flag when it loads and again at OK; the slot it edits is the one
// selected at the moment of OK. Closing it unloads it.
class frmNewgateWay final : public QWidget {
    Q_OBJECT
public:
    explicit frmNewgateWay(Program& program);

    // Fills the title and the fields from the selected slot when it opens to edit.
    void Load();
    void Image1_Click(); // OK
    void Image2_Click(); // cancel

    QLabel* Label4 = nullptr; // the title
    QLabel* Label2 = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label3 = nullptr;
    QLineEdit* txtGateWayName = nullptr;
    QLineEdit* txtGateWayIP = nullptr;
    QLineEdit* txtGateWayPort = nullptr;
    QLabel* Image2 = nullptr;
    QLabel* Image1 = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void addGateway();
    void editGateway();

    Program& program_;
};

// Shows the gateway editor without waiting for it. An editor already open is only brought to
// the front, as it stands.
void ShowGatewayEditor(Program& program);

} // namespace tarvik
