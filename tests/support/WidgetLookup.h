#pragma once

#include <QApplication>
#include <QObject>
#include <QWidget>
#include <QString>

#include <stdexcept>
#include <string>

namespace testsupport {

// The child of `root` with this objectName and type. Throws (failing the test with the name in the
// message) when there is none, so a test never dereferences a null control.
template <class T>
T* require(const QObject* root, const QString& name)
{
    T* found = root->findChild<T*>(name);
    if (!found)
        throw std::runtime_error("no " + std::string(T::staticMetaObject.className()) + " named \""
                                 + name.toStdString() + "\"");
    return found;
}

// The newest top-level window of type T (windows of their own, such as the report window), or null.
template <class T>
T* topLevel()
{
    T* found = nullptr;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* window = qobject_cast<T*>(top))
            found = window;
    return found;
}

} // namespace testsupport
