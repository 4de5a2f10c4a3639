# Dissolve transition: cross-fades clip1 into clip2 over their common length.
trans = Dissolve(clip1, clip2, clip1.FrameCount())
