#include "dbe/ParamList.h"

#include "Lines.h"

namespace dbe {

namespace {

// The name part of a NAME=VALUE line; a line without '=' is all name.
QStringView nameOf(const QString& line)
{
    const qsizetype eq = line.indexOf(u'=');
    return eq < 0 ? QStringView(line) : QStringView(line).left(eq);
}

// The first line whose name matches without regard to case; -1 if none.
qsizetype indexOfName(const QStringList& lines, const QString& name)
{
    for (qsizetype i = 0; i < lines.size(); ++i)
        if (nameOf(lines.at(i)).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

}  // namespace

ParamList ParamList::fromText(const QString& text)
{
    return ParamList(splitLines(text));
}

QString ParamList::text() const
{
    return joinLines(lines_);
}

QString ParamList::value(const QString& name) const
{
    const qsizetype i = indexOfName(lines_, name);
    if (i < 0)
        return {};
    const qsizetype eq = lines_.at(i).indexOf(u'=');
    return eq < 0 ? QString() : lines_.at(i).mid(eq + 1);
}

bool ParamList::contains(const QString& name) const
{
    return indexOfName(lines_, name) >= 0;
}

void ParamList::setValue(const QString& name, const QString& value)
{
    const QString line = name + u'=' + value;
    const qsizetype i = indexOfName(lines_, name);
    if (i < 0)
        lines_.append(line);
    else
        lines_[i] = line;
}

}  // namespace dbe
