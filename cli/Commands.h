#pragma once

#include <QStringList>

#include <optional>

// The commands of ovrela-cli; each returns the process's exit status.
int RunInfo(const QString& projectPath);
int RunRender(const QString& projectPath, const QString& outputPath);
int RunCompose(const QString& outputPath, std::optional<float> opacity, const QStringList& images);
