#pragma once

#include "model/UserPrompt.h"

#include <QStringList>

#include <deque>
#include <memory>
#include <optional>
#include <vector>

namespace fixtures {

// Answers the document's questions from a script and records what it was shown.
class FakePrompt : public CUserPrompt {
public:
    Answer ShowMessage(const QString& text, Buttons, Icon) override {
        messages << text;
        if (answers.empty())
            return AnswerOk;
        const Answer answer = answers.front();
        answers.pop_front();
        return answer;
    }
    std::optional<QString> AskSaveFileName(const SaveDialog& dialog) override {
        dialogs.push_back(dialog);
        if (fileNames.empty())
            return std::nullopt;
        const std::optional<QString> name = fileNames.front();
        fileNames.pop_front();
        return name;
    }

    std::optional<QString> AskOpenFileName(const QString& filter) override {
        openFilters << filter;
        if (openNames.empty())
            return std::nullopt;
        const std::optional<QString> name = openNames.front();
        openNames.pop_front();
        return name;
    }

    // Long work: its text is recorded; with stopWork the user stops it at the
    // first look at its progress.
    std::unique_ptr<Progress> BeginProgress(const QString& text) override {
        progressTexts << text;
        return std::make_unique<ScriptedProgress>(stopWork);
    }

    QStringList messages;
    std::deque<Answer> answers;
    std::vector<SaveDialog> dialogs;
    std::deque<std::optional<QString>> fileNames; // nullopt cancels
    QStringList openFilters;
    std::deque<std::optional<QString>> openNames;
    bool stopWork = false;
    QStringList progressTexts;

private:
    class ScriptedProgress : public Progress {
    public:
        explicit ScriptedProgress(bool stop) : stop(stop) {}
        bool Update(double) override { return !stop; }

    private:
        bool stop;
    };
};

} // namespace fixtures
