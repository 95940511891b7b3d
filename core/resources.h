#pragma once

// Registers the resource bundles of the static library (scripts,
// translations, images). Called once by main and by the tests.
void pelorinInitResources();
