#pragma once

#include <QByteArray>
#include <QList>

// The lists of the data store. A record is one line of UTF-8 bytes; a list keeps its records in
// file order, and a record's position in its list is how rows and commands find it again.
namespace lumora {

using RecordList = QList<QByteArray>;

using ProjectCatalogue = RecordList; // every ProjectRecord, from Projects/projects.dat
using UrlList = RecordList;          // the open project's UrlRecords, from its urls.dat
using ProjectRows = RecordList;      // the project list's rows, built from the catalogue
// The URL list's rows are a class of their own (workbench/rows/urlrows.h): with a hundred
// thousand URLs a copy of every record as row text would double the memory.

} // namespace lumora
