# image surface and embedded font sources: target_sources(platform PRIVATE ...)
