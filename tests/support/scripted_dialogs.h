#pragma once
// Answers the editor's dialogs from a script and keeps every request, so that a test
// sees exactly what the user would have seen. Anything off the script (a dialog with
// no answer queued, an answer with no button to match it, an answer never asked for)
// is collected in offScript(); the test fixtures fail the test on it in cleanup().

#include <QString>
#include <QStringList>
#include <deque>
#include <optional>
#include <vector>

#include "dialogs.h"

class ScriptedDialogs final : public platform::Dialogs {
public:
    // One answer per message box, in the order they appear.
    std::deque<platform::Answer> answers;
    // One path per file dialog, in the order they appear; nullopt cancels it.
    std::deque<std::optional<QString>> paths;

    std::vector<platform::MessageRequest> messages;  // every message box shown
    std::vector<platform::FileRequest> files;        // every file dialog shown

    platform::Answer message(const platform::MessageRequest &request) override {
        messages.push_back(request);
        const bool yesNo = request.buttons == platform::Buttons::YesNo;
        if (answers.empty()) {
            errors_ << QStringLiteral("unexpected message box: \"%1\"").arg(request.text);
            return yesNo ? platform::Answer::No : platform::Answer::Ok;
        }
        const platform::Answer answer = answers.front();
        answers.pop_front();
        if (yesNo == (answer == platform::Answer::Ok)) {
            errors_ << QStringLiteral("scripted answer has no button on: \"%1\"").arg(request.text);
            return yesNo ? platform::Answer::No : platform::Answer::Ok;
        }
        return answer;
    }

    std::optional<QString> file(const platform::FileRequest &request) override {
        files.push_back(request);
        if (paths.empty()) {
            errors_ << QStringLiteral("unexpected file dialog");
            return std::nullopt;
        }
        const bool cancelled = !paths.front().has_value();
        const QString path = paths.front().value_or(QString());
        paths.pop_front();
        if (cancelled) return std::nullopt;
        return path;
    }

    // Empty when the run went exactly as scripted.
    QString offScript() const {
        QStringList all = errors_;
        if (!answers.empty()) {
            all << QStringLiteral("%1 scripted message answer(s) never asked for")
                       .arg(answers.size());
        }
        if (!paths.empty()) {
            all << QStringLiteral("%1 scripted file dialog(s) never shown").arg(paths.size());
        }
        return all.join(QStringLiteral("; "));
    }

private:
    QStringList errors_;
};
