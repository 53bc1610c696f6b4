#pragma once

#include <QDialog>

class QCheckBox;
class QPushButton;
class QTextBrowser;

namespace brx {

class TApplicationOption;

// The guide window "Guide", shown modally from "Result guide..." and at the
// end of a search while isShowGuide is set. Shows programFolder +
// "help/guide.html". "Continue" is enabled only while "I have read the guide
// and I will responsible for my further actions" is checked; pressing it
// clears options.isShowGuide (saved with the other settings) and closes with
// Accepted. Escape or closing the window closes with Rejected and leaves the
// flag as it was. The check box starts unchecked at every show, so the window
// can be kept and shown again. options must outlive the window.
class TformGuide : public QDialog
{
    Q_OBJECT
public:
    TformGuide(TApplicationOption &options, const QString &programFolder, QWidget *parent = nullptr);

    // The page shown: programFolder + "help/guide.html".
    QString guidePath() const { return m_guidePath; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void continueBtnClick();

    TApplicationOption &m_options;
    QString m_guidePath;
    QTextBrowser *m_browser;
    QCheckBox *m_readCK;
    QPushButton *m_continueBtn;
};

} // namespace brx
