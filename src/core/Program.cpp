#include "core/Program.h"

#include "editors/frmNewServer.h"
#include "editors/frmNewgateWay.h"
#include "gateway/FrmGateWay.h"
#include "ui/frmPopups.h"
#include "web/frmMain.h"

namespace tarvik {

Program::Program(Platform platform)
    : platform_(std::move(platform)), eventLog_(*platform_.clock, platform_.logFolders) {}

// The windows go first: they use the platform while they close.
Program::~Program() {
    newServer_.reset();
    newGateWay_.reset();
    main_.reset();
    gateWay_.reset();
    popups_.reset();
}

bool Program::startUp() {
    return mainWindow().Load();
}

frmMain& Program::mainWindow() {
    if (!main_) {
        main_ = std::make_unique<frmMain>(*this);
    }
    return *main_;
}

FrmGateWay& Program::gateWayWindow() {
    if (!gateWay_) {
        // Set before Load runs: Load reaches the window again through LoadEntryLabels.
        gateWay_ = std::make_unique<FrmGateWay>(*this);
        gateWay_->Load();
    }
    return *gateWay_;
}

frmNewServer& Program::serverEditor() {
    if (!newServer_) {
        newServer_ = std::make_unique<frmNewServer>(*this);
        newServer_->Load();
    }
    return *newServer_;
}

// The editor is unloaded from its own handlers, so it is deleted once they have returned.
void Program::unloadServerEditor(frmNewServer& editor) {
    if (newServer_.get() == &editor) {
        newServer_.release()->deleteLater();
    }
}

frmNewgateWay& Program::gatewayEditor() {
    if (!newGateWay_) {
        newGateWay_ = std::make_unique<frmNewgateWay>(*this);
        newGateWay_->Load();
    }
    return *newGateWay_;
}

void Program::unloadGatewayEditor(frmNewgateWay& editor) {
    if (newGateWay_.get() == &editor) {
        newGateWay_.release()->deleteLater();
    }
}

frmPopups& Program::popups() {
    if (!popups_) {
        popups_ = std::make_unique<frmPopups>();
    }
    return *popups_;
}

} // namespace tarvik
