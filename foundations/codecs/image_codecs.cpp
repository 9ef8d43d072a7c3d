// Picture decoding and encoding through QtGui's image codecs. This is the only
// file of the core that sees Qt.
