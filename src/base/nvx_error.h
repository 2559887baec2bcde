#pragma once

#include <QString>
#include <stdexcept>

// The one failure type of Norvix: carries a message fit to show the operator.
class NvxError : public std::runtime_error {
public:
    explicit NvxError(const QString &message) : std::runtime_error(message.toStdString()), _message(message) {}

    QString message() const { return _message; }

private:
    QString _message;
};
