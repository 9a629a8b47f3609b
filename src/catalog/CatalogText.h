#pragma once

// Fetching a text blob over a connection in another character set costs the engine
// a converted copy of the blob per row. Catalogue texts that fit are therefore read
// as VARCHAR, and only longer ones as blobs: ALIAS_TEXT holds the one, ALIAS the
// other; at most one of them is not NULL. Both come as the stored bytes (OCTETS, a
// binary blob), decoded by DecodeCatalogueText: the server's conversion from
// UNICODE_FSS mangles characters beyond the Basic Multilingual Plane.
#define VELLORAN_CATALOG_TEXT(expr, alias)                     \
    "case when octet_length(" expr ") <= 1000 then cast(" expr \
    " as varchar(1000) character set OCTETS) end as " alias    \
    "_TEXT, "                                                  \
    "case when octet_length(" expr ") > 1000 then cast(" expr  \
    " as blob sub_type binary) end as " alias
