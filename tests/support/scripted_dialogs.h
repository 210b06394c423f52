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

    // One choice per font dialog; nullopt cancels it.
    std::deque<std::optional<platform::FontChoice>> fonts;
    // One number of copies per print dialog; nullopt cancels it.
    std::deque<std::optional<int>> prints;

    std::vector<platform::MessageRequest> messages;   // every message box shown
    std::vector<platform::FileRequest> files;         // every file dialog shown
    std::vector<platform::FontRequest> fontRequests;  // every font dialog shown
    int printDialogs = 0;                             // print dialogs shown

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
        return next(paths, "file dialog");
    }

    std::optional<platform::FontChoice> font(const platform::FontRequest &request) override {
        fontRequests.push_back(request);
        return next(fonts, "font dialog");
    }

    std::optional<int> print(const platform::PrintRequest &) override {
        ++printDialogs;
        return next(prints, "print dialog");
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
        if (!fonts.empty())
            all << QStringLiteral("%1 scripted font dialog(s) never shown").arg(fonts.size());
        if (!prints.empty())
            all << QStringLiteral("%1 scripted print dialog(s) never shown").arg(prints.size());
        return all.join(QStringLiteral("; "));
    }

private:
    template <typename T>
    std::optional<T> next(std::deque<std::optional<T>> &queue, const char *what) {
        if (queue.empty()) {
            errors_ << QStringLiteral("unexpected %1").arg(QLatin1String(what));
            return std::nullopt;
        }
        const bool cancelled = !queue.front().has_value();
        T answer = queue.front().value_or(T{});
        queue.pop_front();
        if (cancelled) return std::nullopt;
        return answer;
    }

    QStringList errors_;
};
