#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

/// How a screen's surface is drawn: the notch style where the screen has a camera cut-out
/// (auto), always the notch style, or always the pill. The raw strings ("auto", "notch",
/// "pill") are what is stored and what views compare.
namespace DisplayStyles {
Q_NAMESPACE
QML_NAMED_ELEMENT(DisplayStyle)

enum class DisplayStyle { auto_, notch, pill }; // "auto" is a C++ keyword
Q_ENUM_NS(DisplayStyle)

const QList<DisplayStyle>& allCases();
QString toString(DisplayStyle style);
/// The style whose raw string is `raw`; nothing for any other text.
std::optional<DisplayStyle> fromString(const QString& raw);

} // namespace DisplayStyles

using DisplayStyles::DisplayStyle;
