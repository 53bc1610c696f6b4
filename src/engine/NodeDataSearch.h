#pragma once

#include <QString>
#include <vector>

namespace brx {

// One folder to scan, or one built-in exclusion.
struct TNodeDataSearch
{
    QString folder;
    QString filetype; // pattern text, not consulted when issearchallfile is set
    bool recurse = true;
    bool anyFolder = false; // exclusion entries only; always false here
    bool issearchallfile = true;
};

using TNodeDataSearchList = std::vector<TNodeDataSearch>;

} // namespace brx
