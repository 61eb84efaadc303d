// Search in the document: F7 asks for a term and searches from the start,
// F8 searches on. The search walks the document page by page, five rows less
// than a page at a time (18 rows at 80 × 25), and stops at the first page
// that holds a hit, marking every hit on it; case does not matter, umlauts
// included. The term and its prepared tests: viewer_state.h.
#pragma once

// Asks for the term on the key line's row; a term that is not empty is searched from the
// document's first page on.
void SearchPrompt();
// Examines the page on screen first (fromCurrentPage) or first moves on by
// a page less five rows, then on to the end of the document. Marks the hits of the first
// page that has any, or sounds the alarm when no page has one.
void SearchOnward(bool fromCurrentPage);
// F8: searches on from the next page; nothing happens without a term.
void SearchAgain();
