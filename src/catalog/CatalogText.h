#pragma once

// Fetching a text blob over a connection in another character set costs the engine
// a converted copy of the blob per row. Catalogue texts that fit are therefore read
// as VARCHAR in the catalogue's own character set (converted like any name), and
// only longer ones as blobs: ALIAS_TEXT holds the one, ALIAS the other; at most one
// of them is not NULL.
#define VELLORAN_CATALOG_TEXT(expr, alias)                       \
    "case when octet_length(" expr ") <= 1000 then cast(" expr   \
    " as varchar(1000) character set UNICODE_FSS) end as " alias \
    "_TEXT, "                                                    \
    "case when octet_length(" expr ") > 1000 then " expr " end as " alias
