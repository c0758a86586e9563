#include "editors/frmNewgateWay.h"

#include "core/EntryKeys.h"
#include "core/EntryLabels.h"
#include "core/MonSettings.h"
#include "core/Notices.h"
#include "core/Program.h"
#include "core/Twips.h"
#include "editors/GatewayEntryChecks.h"
#include "gateway/FrmGateWay.h"
#include "gateway/GatewayPictures.h"
#include "ui/WindowStyle.h"

#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <algorithm>

namespace tarvik {
namespace {

QLabel* dialogLabel(QWidget& dialog, const QString& name, double left, double top, double width,
                    double height, const QString& text) {
    QLabel* label = PlaceLabel(dialog, name, left, top, width, height, kWindowColour, Qt::black);
    label->setText(text);
    return label;
}

QLineEdit* textBox(QWidget& dialog, const QString& name, double top) {
    auto* box = new QLineEdit(&dialog);
    box->setObjectName(name);
    box->setGeometry(TwipsRect(1560, top, 2295, 270));
    return box;
}

} // namespace

frmNewgateWay::frmNewgateWay(Program& program) : program_(program) {
    setObjectName(QStringLiteral("frmNewgateWay"));
    setWindowTitle(Program::title());
    setAttribute(Qt::WA_DeleteOnClose);
    StyleBorderlessWindow(*this, 4065, 3060);
    setFont(NamedFont(QStringLiteral("MS Sans Serif"), 9.75));

    Label4 = dialogLabel(*this, QStringLiteral("Label4"), 480, 120, 3615, 495,
                         QStringLiteral("Add New Server"));
    Label4->setAlignment(Qt::AlignCenter);
    Label4->setFont(NamedFont(QStringLiteral("MS Sans Serif"), 13.5));
    Label2 = dialogLabel(*this, QStringLiteral("Label2"), 240, 720, 1215, 375,
                         QStringLiteral("Server Name"));
    Label1 = dialogLabel(*this, QStringLiteral("Label1"), 240, 1320, 1095, 375,
                         QStringLiteral("Server IP"));
    Label3 = dialogLabel(*this, QStringLiteral("Label3"), 240, 1920, 1215, 495,
                         QStringLiteral("UDP Port"));
    Label3->setFont(NamedFont(QStringLiteral("MS Sans Serif"), 8.25));
    txtGateWayName = textBox(*this, QStringLiteral("txtGateWayName"), 720);
    txtGateWayIP = textBox(*this, QStringLiteral("txtGateWayIP"), 1320);
    txtGateWayPort = textBox(*this, QStringLiteral("txtGateWayPort"), 1920);
    Image2 =
        PlaceGatewayButton(*this, QStringLiteral("Image2"), 1320, 2400, QString(), CancelPicture());
    Image1 =
        PlaceGatewayButton(*this, QStringLiteral("Image1"), 2400, 2400, QString(), OkPicture());

    connect(Image1, &QToolButton::clicked, this, &frmNewgateWay::okClicked);
    connect(Image2, &QToolButton::clicked, this, &QWidget::close);
}

void frmNewgateWay::Load() {
    if (!program_.blnEditMode) {
        return;
    }
    Label4->setText(QStringLiteral("Edit Server"));
    SettingsStore& store = program_.store();
    const int slot = program_.intGateClicked;
    txtGateWayPort->setText(GetMonSetting(store, SlotKey(GatewayField::GateWayPort, slot)));
    txtGateWayIP->setText(GetMonSetting(store, SlotKey(GatewayField::GateWayIP, slot)));
    txtGateWayName->setText(GetMonSetting(store, SlotKey(GatewayField::GateWayName, slot)));
}

void frmNewgateWay::okClicked() {
    if (program_.blnEditMode) {
        edit();
    } else {
        add();
    }
}

void frmNewgateWay::add() {
    FrmGateWay& gateway = program_.gateWayWindow();
    // The last label on show means the grid is full; the count is checked as well, so that
    // a ninth gateway can never be written whatever the labels show.
    if (!gateway.lblGateWay[7]->isHidden() || program_.intGateCount >= 8) {
        program_.dialogs().message(QStringLiteral("No more servers"), DialogButtons::Ok,
                                   DialogIcon::None, QStringLiteral("Too many Servers"));
        return;
    }
    const QString name = txtGateWayName->text();
    const QString address = txtGateWayIP->text();
    const QString port = txtGateWayPort->text();
    if (GatewayAddAcceptable(name, address, port)) {
        SettingsStore& store = program_.store();
        const int slot = std::max<int>(program_.intGateCount, 0);
        SaveMonSetting(store, SlotKey(GatewayField::GateWayName, slot), name);
        SaveMonSetting(store, SlotKey(GatewayField::GateWayPort, slot), port);
        SaveMonSetting(store, SlotKey(GatewayField::GateWayIP, slot), address);
        program_.intGateCount = static_cast<qint16>(slot + 1);
        SaveMonSetting(store, MonKey::NoOfGateWays, QString::number(program_.intGateCount));
        // A new gateway gets the full grace period, even when one is already running.
        gateway.blnAllowAlarm = false;
        gateway.tmrStarted.start();
    }
    close();
    LoadEntryLabels(program_);
}

void frmNewgateWay::edit() {
    const QString name = txtGateWayName->text();
    const QString address = txtGateWayIP->text();
    const QString port = txtGateWayPort->text();
    if (GatewayEditAcceptable(name, address, port)) {
        SettingsStore& store = program_.store();
        const int slot = program_.intGateClicked;
        SaveMonSetting(store, SlotKey(GatewayField::GateWayName, slot), name);
        SaveMonSetting(store, SlotKey(GatewayField::GateWayIP, slot), address);
        SaveMonSetting(store, SlotKey(GatewayField::GateWayPort, slot), port);
        Speak(program_, QStringLiteral("Server ") + name + QStringLiteral(" Updated"));
    }
    LoadEntryLabels(program_);
    close();
}

} // namespace tarvik
