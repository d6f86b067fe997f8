# desktop services sources: target_sources(platform PRIVATE ...)
