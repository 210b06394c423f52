#pragma once
// The clipboard, printer and shell as the window would use them, recorded.

#include <QString>
#include <QStringList>
#include <vector>

#include "clipboard.h"
#include "printer.h"
#include "shell.h"

class FakeClipboard final : public platform::Clipboard {
public:
    QString text = QStringLiteral("(something another program put there)");
    int clears = 0;
    void Clear() override {
        ++clears;
        text.clear();
    }
    void SetText(const QString &value) override { text = value; }
    QString GetText() const override { return text; }
};

class RecordingPrinter final : public platform::Printer {
public:
    QStringList jobs;        // one entry per EndDoc: everything printed since the last
    int failAfterJobs = -1;  // EndDoc fails once this many jobs were sent; -1 never
    void Print(const QString &text) override { pending_ += text + QStringLiteral("\r\n"); }
    bool EndDoc() override {
        const QString job = std::exchange(pending_, QString());
        if (failAfterJobs >= 0 && jobs.size() >= failAfterJobs) return false;
        jobs << job;
        return true;
    }
    QPrinter *device() override { return nullptr; }

private:
    QString pending_;
};

class RecordingShell final : public platform::Shell {
public:
    QStringList events;  // "beep", or the address handed over
    void Beep() override { events << QStringLiteral("beep"); }
    void OpenAddress(const QString &address) override { events << address; }
};
