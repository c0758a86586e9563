#pragma once

#include "core/platform/SettingsStore.h"

#include <QString>
#include <QWidget>
#include <functional>
#include <vector>

class QCheckBox;
class QFormLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace tarvik {

struct NumberSetting;

// The settings that otherwise need a text editor, in a plain window of the desktop's own
// style: speech at start, notifications, failures before an alarm, quiet hours, certificate
// warnings, how long the history keeps what, and the metrics endpoint.
//
// Each field shows what is stored; a stored value that cannot be used is shown with a message
// that names the problem and what is used instead. Save checks every field the operator
// changed and writes nothing while one is wrong; otherwise it writes, in one go, only the keys
// whose meaning changed, so the rest of the file stays as it was. A stored token is never
// shown; a new one is stored as its digest.
class SettingsWindow final : public QWidget {
    Q_OBJECT
public:
    // Starts the metrics endpoint anew as the settings now say; returns why it cannot listen,
    // empty when it listens or is off.
    using MetricsRestart = std::function<QString()>;

    SettingsWindow(SettingsStore& store, MetricsRestart restartMetrics, QWidget* parent = nullptr);
    ~SettingsWindow() override;
    SettingsWindow(const SettingsWindow&) = delete;
    SettingsWindow& operator=(const SettingsWindow&) = delete;

    // Fills every field from the store, with a quiet-hours row for each configured entry.
    void load();
    // Shows the window in front as it stood, restored if it was minimised.
    void bringToFront();
    // Checks the fields and writes what changed; false when a field is wrong or the store
    // could not be written.
    bool save();

Q_SIGNALS:
    // Keys were written.
    void saved(const QStringList& keys);

private:
    enum class Kind { Number, Switch, QuietHours, Listen };
    struct Field {
        Kind kind = Kind::Number;
        QString key;
        const NumberSetting* number = nullptr;
        // What a bad stored switch means instead.
        QString whenBad;
        QLineEdit* text = nullptr;
        QCheckBox* check = nullptr;
        QLabel* problem = nullptr;
        // The stored value cannot be used: left as it is unless the operator edits the field.
        bool storedBad = false;
        bool edited = false;
    };

    Field& addNumber(QFormLayout* form, const QString& name, const QString& caption,
                     const NumberSetting& setting);
    Field& addSwitch(QFormLayout* form, const QString& name, const QString& caption,
                     const QString& key, const QString& whenBad, const QString& note = {});
    Field& addText(QFormLayout* form, Kind kind, const QString& name, const QString& caption,
                   const QString& key);
    QLabel* addProblemLabel(QFormLayout* form, const QString& name);
    void rebuildQuietHoursRows();
    void loadField(Field& field, const QString& stored);
    // What the field holds, as it would be stored; sets its message when it is wrong.
    bool check(Field& field, QString& typed);
    bool changed(const Field& field, const QString& stored, const QString& typed) const;
    QString effectiveToken() const;
    void showProblem(QLabel* label, const QString& problem);

    SettingsStore& store_;
    MetricsRestart restartMetrics_;
    std::vector<Field> fields_;
    // How many fields are fixed; the quiet-hours rows of the entries follow them.
    std::size_t fixedFields_ = 0;
    QFormLayout* entryQuietForm_ = nullptr;
    QLineEdit* txtMetricsToken = nullptr;
    QCheckBox* chkRemoveMetricsToken = nullptr;
    QLabel* lblMetricsTokenState = nullptr;
    QLabel* lblMetricsTokenProblem = nullptr;
    QLabel* lblMetricsState = nullptr;
    QLabel* lblSaveState = nullptr;
    QPushButton* btnSave = nullptr;
    QPushButton* btnClose = nullptr;
    bool loading_ = false;
};

} // namespace tarvik
