# Scrolling watermark, head: the first pattern the script imports, before
# any side pattern. It may set up what the side patterns share; markfile1,
# markfile2, fadelen and looplen are set by the script just before it.
# Placeholder: the host's bundle ships the drawing version; this one leaves
# final unchanged.
