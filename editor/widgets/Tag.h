// Every editing control carries its parameter's device address in an integer tag that code can
// read and change at run time (the WAH knobs move between addresses).
#pragma once

#include <QObject>
#include <QVariant>

namespace corvan {

inline int Tag(const QObject* control) { return control->property("Tag").toInt(); }
inline void SetTag(QObject* control, int address) { control->setProperty("Tag", address); }

}  // namespace corvan
